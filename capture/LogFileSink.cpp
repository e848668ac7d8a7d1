#include "capture/LogFileSink.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <system_error>

namespace {
using Clock = std::chrono::steady_clock;
// How often a waiting caller looks whether it wants to stop.
constexpr std::chrono::milliseconds kCheckInterval(100);
// Below normal priority, as the log writer itself.
constexpr int kSinkNice = 8;
}  // namespace

// What the sink and its thread share. The thread keeps it alive for as long
// as it runs, also after the sink has gone.
struct LogFileSink::Channel {
    Channel(int file, int cancel) : fd(file), cancelFd(cancel) {}

    void run();
    bool writeAll(const char* p, size_t size);
    bool waitWritable();
    bool pending() const { return busy || (closing && !ended); }  // caller holds lock

    const int fd;
    const int cancelFd;  // readable once the sink has given up; closed under lock
    std::mutex lock;
    std::condition_variable changed;
    // Handed to the thread with busy; the sink touches it only while not busy.
    std::vector<char> text;
    size_t size = 0;
    bool busy = false;
    bool closing = false;
    bool ended = false;  // the file is closed and the thread is done with the channel
    bool failed = false;
    bool givenUp = false;
    Clock::time_point lastProgress;
};

void LogFileSink::Channel::run() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kSinkNice);
    // A FIFO whose reader goes away must fail the write (EPIPE), not end the
    // program: the signal goes to the thread that wrote, and here it is held.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::unique_lock<std::mutex> locker(lock);
    for (;;) {
        changed.wait(locker, [this] { return busy || closing || givenUp; });
        if (givenUp || !busy) break;
        locker.unlock();
        const bool written = writeAll(text.data(), size);
        locker.lock();
        if (!written) failed = true;
        busy = false;
        changed.notify_all();
    }
    locker.unlock();
    // May itself wait on a file system that does not answer; the sink may
    // have given up on it by then.
    const bool closed = ::close(fd) == 0;
    locker.lock();
    if (!closed) failed = true;
    ::close(cancelFd);
    ended = true;
    changed.notify_all();
}

bool LogFileSink::Channel::writeAll(const char* p, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            std::lock_guard<std::mutex> locker(lock);
            lastProgress = Clock::now();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable()) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Waits until the file takes more text; false when the sink gave up first.
bool LogFileSink::Channel::waitWritable() {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) >= 0) return (fds[1].revents & POLLIN) == 0;
        if (errno != EINTR) return false;
    }
}

std::unique_ptr<LogFileSink> LogFileSink::create(const std::string& nameBytes) {
    // Non-blocking, so that a FIFO without a reader is refused at once and a
    // full one is waited for in poll(), where a give-up can reach the thread.
    // Regular files ignore the flag.
    const int fd = ::open(nameBytes.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::unique_ptr<LogFileSink>(new LogFileSink(fd));
}

LogFileSink::LogFileSink(int fd) {
    const int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancelFd < 0) {
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "eventfd");
    }
    channel_ = std::make_shared<Channel>(fd, cancelFd);
    try {
        thread_ = std::thread([channel = channel_] { channel->run(); });
    } catch (...) {
        ::close(fd);
        ::close(cancelFd);
        throw;
    }
}

LogFileSink::~LogFileSink() {
    close([] { return true; });
    bool ended;
    {
        std::lock_guard<std::mutex> locker(channel_->lock);
        ended = channel_->ended;
    }
    // A thread still in a write that was given up ends by itself once the
    // system lets the write return; it owns what it still uses.
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

bool LogFileSink::waitForWrites(const WantsToStop& wantsToStop) {
    Channel& c = *channel_;
    std::unique_lock<std::mutex> locker(c.lock);
    while (c.pending() && !c.givenUp) {
        c.changed.wait_for(locker, kCheckInterval);
        if (!c.pending()) break;
        if (Clock::now() - c.lastProgress < kStallLimit || !wantsToStop()) continue;
        c.givenUp = true;
        // Wakes the thread where it waits in poll(); a write held inside the
        // system (a regular file) returns in its own time. While anything is
        // pending the thread has not closed the eventfd.
        const uint64_t one = 1;
        const ssize_t sent = ::write(c.cancelFd, &one, sizeof one);
        (void)sent;
        c.changed.notify_all();
    }
    return !c.failed && !c.givenUp;
}

bool LogFileSink::put(std::vector<char>& text, size_t size, const WantsToStop& wantsToStop) {
    if (!waitForWrites(wantsToStop)) return false;
    Channel& c = *channel_;
    std::lock_guard<std::mutex> locker(c.lock);
    if (c.closing) return false;
    c.text.swap(text);
    c.size = size;
    c.busy = true;
    c.lastProgress = Clock::now();
    c.changed.notify_all();
    return true;
}

bool LogFileSink::flush(const WantsToStop& wantsToStop) {
    return waitForWrites(wantsToStop);
}

bool LogFileSink::close(const WantsToStop& wantsToStop) {
    const bool written = waitForWrites(wantsToStop);
    Channel& c = *channel_;
    {
        std::lock_guard<std::mutex> locker(c.lock);
        if (c.givenUp) return false;
        if (!c.closing) {
            c.closing = true;
            c.lastProgress = Clock::now();
            c.changed.notify_all();
        }
    }
    return waitForWrites(wantsToStop) && written;
}
