#include "capture/LogFileSink.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <system_error>

namespace {
using Clock = std::chrono::steady_clock;
// How often a waiting caller looks at its urgency.
constexpr std::chrono::milliseconds kCheckInterval(100);
// Below normal priority, as the log writer itself.
constexpr int kSinkNice = 8;
// Writes are sized to take about this long at the rate the file showed last,
// between the page of the smallest and a size that no batch reaches. The
// first write is the smallest: a slow target is known before it is handed
// a large one.
constexpr std::chrono::milliseconds kWriteSlice(100);
constexpr size_t kMinChunk = 4096;
constexpr size_t kMaxChunk = size_t(1) << 20;

size_t nextChunk(size_t taken, Clock::duration took) {
    if (took <= Clock::duration::zero()) return kMaxChunk;
    const double perSlice = static_cast<double>(taken) *
                            std::chrono::duration<double>(kWriteSlice).count() /
                            std::chrono::duration<double>(took).count();
    if (perSlice >= static_cast<double>(kMaxChunk)) return kMaxChunk;
    const size_t pages = static_cast<size_t>(perSlice) / kMinChunk;
    return std::max<size_t>(pages, 1) * kMinChunk;
}
}  // namespace

// What the sink and its thread share. The thread keeps it alive for as long
// as it runs, also after the sink has gone.
struct LogFileSink::Channel {
    Channel(int file, int cancel, LogFileCalls fileCalls)
        : fd(file), cancelFd(cancel), calls(std::move(fileCalls)) {}

    void run();
    bool writeAll(const char* p, size_t size);
    bool waitWritable();
    bool pending() const { return busy || (closing && !ended); }  // caller holds lock

    const int fd;
    const int cancelFd;  // readable once the sink has given up; closed under lock
    const LogFileCalls calls;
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
    Clock::time_point lastProgress;  // bytes last taken, or text last handed over
    Clock::time_point closeStarted;
    size_t chunk = kMinChunk;  // the thread's alone
    const std::shared_ptr<std::atomic<uint64_t>> written =
        std::make_shared<std::atomic<uint64_t>>(0);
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
        const bool done = writeAll(text.data(), size);
        locker.lock();
        if (!done) failed = true;
        busy = false;
        changed.notify_all();
    }
    locker.unlock();
    // May take long (a network file system sends the data now) or wait on a
    // file system that does not answer; the sink may have given up on it by
    // then. An error here is a write error: the data may not have arrived.
    const bool closed = calls.close(fd) == 0;
    locker.lock();
    if (!closed) failed = true;
    ::close(cancelFd);
    ended = true;
    changed.notify_all();
}

bool LogFileSink::Channel::writeAll(const char* p, size_t left) {
    while (left > 0) {
        const Clock::time_point start = Clock::now();
        const ssize_t n = calls.write(fd, p, std::min(left, chunk));
        if (n > 0) {
            const Clock::time_point now = Clock::now();
            p += n;
            left -= static_cast<size_t>(n);
            written->fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
            chunk = nextChunk(static_cast<size_t>(n), now - start);
            std::lock_guard<std::mutex> locker(lock);
            lastProgress = now;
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

std::unique_ptr<LogFileSink> LogFileSink::create(const std::string& nameBytes, LogFileCalls calls) {
    // Non-blocking, so that a FIFO without a reader is refused at once and a
    // full one is waited for in poll(), where a give-up can reach the thread.
    // Regular files ignore the flag.
    const int fd = ::open(nameBytes.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (!calls.write)
        calls.write = [](int file, const void* data, size_t size) {
            return ::write(file, data, size);
        };
    if (!calls.close) calls.close = [](int file) { return ::close(file); };
    return std::unique_ptr<LogFileSink>(new LogFileSink(fd, std::move(calls)));
}

LogFileSink::LogFileSink(int fd, LogFileCalls calls) {
    const int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancelFd < 0) {
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "eventfd");
    }
    channel_ = std::make_shared<Channel>(fd, cancelFd, std::move(calls));
    try {
        thread_ = std::thread([channel = channel_] { channel->run(); });
    } catch (...) {
        ::close(fd);
        ::close(cancelFd);
        throw;
    }
}

LogFileSink::~LogFileSink() {
    close([] { return Urgency::Abandon; });
    bool ended;
    {
        std::lock_guard<std::mutex> locker(channel_->lock);
        ended = channel_->ended;
    }
    // A thread still in a write or a close that was given up ends by itself
    // once the system lets it return; it owns what it still uses.
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

std::shared_ptr<const std::atomic<uint64_t>> LogFileSink::writtenCounter() const {
    return channel_->written;
}

bool LogFileSink::shouldGiveUp(Urgency urgency) {
    const Channel& c = *channel_;
    const Clock::time_point now = Clock::now();
    if (urgency >= Urgency::Stop && !stopSince_) stopSince_ = now;
    if (urgency >= Urgency::Hurry && !hurrySince_) hurrySince_ = now;
    if (urgency == Urgency::Abandon) {
        gaveUpAs_ = c.busy ? Outcome::Abandoned : Outcome::CloseNotAwaited;
        return true;
    }
    if (urgency < Urgency::Stop) return false;
    if (c.busy) {
        // Silence counts from the stop: a write that began long before it
        // still has its full time to show progress.
        if (now - std::max(c.lastProgress, *stopSince_) < kStallLimit) return false;
        gaveUpAs_ = Outcome::GivenUp;
        return true;
    }
    // A close shows no progress, and a slow one is normal: it is waited for
    // unless the program is ending.
    if (urgency < Urgency::Hurry || now - std::max(c.closeStarted, *hurrySince_) < kStallLimit)
        return false;
    gaveUpAs_ = Outcome::CloseNotAwaited;
    return true;
}

void LogFileSink::waitForWrites(const UrgencySource& urgency) {
    Channel& c = *channel_;
    std::unique_lock<std::mutex> locker(c.lock);
    while (c.pending() && !c.givenUp) {
        c.changed.wait_for(locker, kCheckInterval);
        if (!c.pending() || !shouldGiveUp(urgency())) continue;
        c.givenUp = true;
        // Wakes the thread where it waits in poll(); a write held inside the
        // system (a regular file) returns in its own time. While anything is
        // pending the thread has not closed the eventfd.
        const uint64_t one = 1;
        const ssize_t sent = ::write(c.cancelFd, &one, sizeof one);
        (void)sent;
        c.changed.notify_all();
    }
}

bool LogFileSink::usable() {
    std::lock_guard<std::mutex> locker(channel_->lock);
    return !channel_->failed && !channel_->givenUp;
}

bool LogFileSink::put(std::vector<char>& text, size_t size, const UrgencySource& urgency) {
    waitForWrites(urgency);
    Channel& c = *channel_;
    std::lock_guard<std::mutex> locker(c.lock);
    if (c.failed || c.givenUp || c.closing) return false;
    c.text.swap(text);
    c.size = size;
    c.busy = true;
    c.lastProgress = Clock::now();
    c.changed.notify_all();
    return true;
}

bool LogFileSink::flush(const UrgencySource& urgency) {
    waitForWrites(urgency);
    return usable();
}

LogFileSink::Outcome LogFileSink::close(const UrgencySource& urgency) {
    waitForWrites(urgency);
    Channel& c = *channel_;
    {
        std::lock_guard<std::mutex> locker(c.lock);
        if (!c.givenUp && !c.closing) {
            c.closing = true;
            c.closeStarted = Clock::now();
            c.changed.notify_all();
        }
    }
    waitForWrites(urgency);
    std::lock_guard<std::mutex> locker(c.lock);
    // A write that failed before the close was given up is the better
    // account of what is missing.
    if (gaveUpAs_ && *gaveUpAs_ != Outcome::CloseNotAwaited) return *gaveUpAs_;
    if (c.failed) return Outcome::Failed;
    return gaveUpAs_.value_or(Outcome::Written);
}
