/*
 * Makes a FIFO and holds its reading end, opened without blocking because a blocking open would
 * wait for a writer. A watchdog thread waits out the patience unless dismissed. readToEnd, close
 * and the destructor each dismiss and join it first, so the watchdog never reads at the same time
 * as they do.
 */
#include "tests/support/HeldFifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

HeldFifo::HeldFifo(const std::string& path, std::chrono::milliseconds patience) {
    // On any failure here fd_ stays -1, ok() is false and no watchdog is started.
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    watchdog_ = std::thread([this, patience] {
        std::unique_lock<std::mutex> locker(lock_);
        if (dismissed_.wait_for(locker, patience, [this] { return done_; })) return;
        released_ = true;
        // Reads for as long as anyone writes, so that a writer held by the
        // test is let go; the test still fails on released().
        std::vector<char> buffer(1 << 16);
        while (!done_) {
            // The lock is given up around the poll, so dismissWatchdog can set done_ and the loop
            // ends within about 100 ms.
            locker.unlock();
            pollfd p{fd_, POLLIN, 0};
            const bool readable = ::poll(&p, 1, 100) > 0;
            const ssize_t n = readable ? ::read(fd_, buffer.data(), buffer.size()) : -1;
            locker.lock();
            // A read of 0 means that every writer has closed its end.
            if (readable && n == 0) break;
        }
    });
}

HeldFifo::~HeldFifo() {
    dismissWatchdog();
    close();
}

bool HeldFifo::released() {
    std::lock_guard<std::mutex> locker(lock_);
    return released_;
}

// A second call finds the thread already joined and returns.
void HeldFifo::dismissWatchdog() {
    {
        std::lock_guard<std::mutex> locker(lock_);
        done_ = true;
    }
    dismissed_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
}

void HeldFifo::close() {
    dismissWatchdog();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string HeldFifo::readToEnd(bool& ended, std::chrono::milliseconds limit, size_t chunk,
                                std::chrono::milliseconds pause) {
    dismissWatchdog();
    ended = false;
    std::string text;
    std::vector<char> buffer(chunk);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n == 0) {
            ended = true;
            break;
        }
        if (n > 0) text.append(buffer.data(), static_cast<size_t>(n));
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    return text;
}
