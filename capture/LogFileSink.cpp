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
#include <deque>
#include <mutex>
#include <system_error>

namespace {
using Clock = std::chrono::steady_clock;
// How often a waiting caller looks at its urgency.
constexpr std::chrono::milliseconds kCheckInterval(100);
// Below normal priority, as the log writer itself.
constexpr int kSinkNice = 8;
// Every write is one page of the file at most, and ends on a page boundary.
// How fast a target took the writes before says nothing of the next one (a
// page cache that fills, a share after its first burst): only a write that
// a target taking a page a second finishes within the stall limit can never
// be given up while the target still takes data. Pages keep a file system
// that takes one page per request at one request a page.
constexpr size_t kPage = 4096;
// Texts handed to the thread and not written yet, at most.
constexpr size_t kQueueDepth = 4;
}  // namespace

// What the sink and its thread share. The thread keeps it alive for as long
// as it runs, also after the sink has gone.
struct LogFileSink::Channel {
    Channel(int file, int cancel, LogFileCalls fileCalls)
        : fd(file), cancelFd(cancel), calls(std::move(fileCalls)) {}

    void run();
    bool writeText(const char* p, size_t size, bool toEnd);
    bool writeOut(const char* p, size_t size);
    bool waitWritable();
    // Caller holds lock.
    bool writing() const { return busy || !queue.empty(); }
    bool pending() const { return writing() || (closing && !ended); }
    void giveUp();  // caller holds lock

    // Text handed to the thread. Whoever fills the next one formats while
    // the thread writes: the queue keeps an ordinary disk's small writes
    // from holding up the formatting.
    struct Job {
        std::vector<char> text;
        size_t size = 0;
        bool toEnd = false;  // write the last partial page too
    };

    const int fd;
    const int cancelFd;  // readable once the sink has given up; closed under lock
    const LogFileCalls calls;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::vector<std::vector<char>> spare;  // buffers written out, for put() to hand back
    bool busy = false;                     // the thread writes a job
    bool closing = false;
    bool ended = false;  // the file is closed and the thread is done with the channel
    bool failed = false;
    bool givenUp = false;
    // Read before every write without the lock, so that a give-up stops the
    // next write however the thread got there.
    std::atomic<bool> stopWriting{false};
    std::optional<Outcome> abandonedAs;  // the file was abandoned, and what that left
    size_t held = 0;                 // bytes of a partial page that wait for the text after them
    Clock::time_point lastProgress;  // bytes last taken, or text handed to an idle thread
    Clock::time_point closeStarted;
    // The thread's alone: where the next write goes, and the start of a page
    // that is not complete yet.
    uint64_t offset = 0;
    std::vector<char> partial;
    const std::shared_ptr<std::atomic<uint64_t>> written =
        std::make_shared<std::atomic<uint64_t>>(0);
    const std::shared_ptr<std::atomic<CloseState>> closeState =
        std::make_shared<std::atomic<CloseState>>(CloseState::Pending);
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
        changed.wait(locker, [this] { return !queue.empty() || closing || givenUp; });
        if (givenUp || queue.empty()) break;
        Job job = std::move(queue.front());
        queue.pop_front();
        busy = true;
        locker.unlock();
        const bool done = writeText(job.text.data(), job.size, job.toEnd);
        locker.lock();
        if (!done) {
            // Nothing after a failed write could be read back in its place.
            failed = true;
            queue.clear();
        }
        held = partial.size();
        if (spare.size() < kQueueDepth) spare.push_back(std::move(job.text));
        busy = false;
        changed.notify_all();
    }
    locker.unlock();
    // May take long (a network file system sends the data now) or wait on a
    // file system that does not answer; the sink may have given up on it by
    // then. An error here is a write error: the data may not have arrived.
    const bool closed = calls.close(fd) == 0;
    closeState->store(closed ? CloseState::Closed : CloseState::Failed);
    locker.lock();
    if (!closed) failed = true;
    ::close(cancelFd);
    ended = true;
    changed.notify_all();
}

// Writes whole pages of the file; the start of a page that the text does not
// complete waits for the text that follows it, unless toEnd.
bool LogFileSink::Channel::writeText(const char* p, size_t left, bool last) {
    if (!partial.empty()) {
        const size_t room = kPage - static_cast<size_t>(offset % kPage) - partial.size();
        const size_t n = std::min(left, room);
        partial.insert(partial.end(), p, p + n);
        p += n;
        left -= n;
        if (n < room && !last) return true;
        if (!writeOut(partial.data(), partial.size())) return false;
        partial.clear();
    }
    while (left > 0) {
        const size_t room = kPage - static_cast<size_t>(offset % kPage);
        if (left < room && !last) {
            partial.assign(p, p + left);
            return true;
        }
        const size_t n = std::min(left, room);
        if (!writeOut(p, n)) return false;
        p += n;
        left -= n;
    }
    return true;
}

// One piece, within a page; false when it failed or the sink gave up. Once
// given up no write starts: only one under way may end.
bool LogFileSink::Channel::writeOut(const char* p, size_t left) {
    while (left > 0) {
        if (stopWriting.load()) return false;
        const ssize_t n = calls.write(fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
            written->fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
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

std::shared_ptr<const std::atomic<LogFileSink::CloseState>> LogFileSink::closeState() const {
    return channel_->closeState;
}

bool LogFileSink::shouldGiveUp(Urgency urgency) {
    const Channel& c = *channel_;
    const Clock::time_point now = Clock::now();
    if (urgency >= Urgency::Stop && !stopSince_) stopSince_ = now;
    if (urgency >= Urgency::Hurry && !hurrySince_) hurrySince_ = now;
    if (urgency == Urgency::Abandon) {
        gaveUpAs_ = c.writing() ? Outcome::Abandoned : Outcome::CloseNotAwaited;
        return true;
    }
    if (urgency < Urgency::Stop) return false;
    if (c.writing()) {
        // Silence counts from the stop: a write that began long before it
        // still has its full time to show progress. A page taken just at
        // the limit is seen before the next look.
        if (now - std::max(c.lastProgress, *stopSince_) < kStallLimit + kCheckInterval)
            return false;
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

void LogFileSink::Channel::giveUp() {
    givenUp = true;
    stopWriting = true;
    // Wakes the thread where it waits in poll(); a write held inside the
    // system (a regular file) returns in its own time. The thread closes the
    // eventfd only once it has ended.
    if (!ended) {
        const uint64_t one = 1;
        const ssize_t sent = ::write(cancelFd, &one, sizeof one);
        (void)sent;
    }
    changed.notify_all();
}

std::function<void()> LogFileSink::abandoner() const {
    return [channel = channel_] {
        std::lock_guard<std::mutex> locker(channel->lock);
        if (channel->givenUp || channel->ended) return;
        // As when the sink itself gives up for an abandon: with nothing left
        // to write, only the close was not waited for.
        channel->abandonedAs = channel->writing() ? Outcome::Abandoned : Outcome::CloseNotAwaited;
        channel->giveUp();
    };
}

std::optional<LogFileSink::Outcome> LogFileSink::gaveUpAs() const {
    return gaveUpAs_ ? gaveUpAs_ : channel_->abandonedAs;
}

void LogFileSink::waitForWrites(const UrgencySource& urgency) {
    waitUntil(urgency, [](const Channel& c) { return !c.pending(); });
}

void LogFileSink::waitUntil(const UrgencySource& urgency, bool (*done)(const Channel&)) {
    Channel& c = *channel_;
    std::unique_lock<std::mutex> locker(c.lock);
    while (!done(c) && !c.givenUp) {
        c.changed.wait_for(locker, kCheckInterval);
        if (!done(c) && c.pending() && shouldGiveUp(urgency())) c.giveUp();
    }
}

bool LogFileSink::usable() {
    std::lock_guard<std::mutex> locker(channel_->lock);
    return !channel_->failed && !channel_->givenUp;
}

bool LogFileSink::hand(std::vector<char>* text, size_t size, bool toEnd,
                       const UrgencySource& urgency) {
    Channel& c = *channel_;
    std::lock_guard<std::mutex> locker(c.lock);
    // Text that comes after an abandon is never written, and is missing.
    if (c.abandonedAs) {
        gaveUpAs_ = Outcome::Abandoned;
        return false;
    }
    if (c.failed || c.givenUp || c.closing) return false;
    if (urgency() == Urgency::Abandon) {
        gaveUpAs_ = Outcome::Abandoned;
        c.giveUp();
        return false;
    }
    // Silence counts from here only for a thread that had nothing to write.
    if (!c.writing()) c.lastProgress = Clock::now();
    Channel::Job job;
    job.size = size;
    job.toEnd = toEnd;
    if (text) {
        job.text.swap(*text);
        text->clear();
        if (!c.spare.empty()) {
            text->swap(c.spare.back());
            c.spare.pop_back();
        }
    }
    c.queue.push_back(std::move(job));
    c.changed.notify_all();
    return true;
}

bool LogFileSink::put(std::vector<char>& text, size_t size, const UrgencySource& urgency) {
    waitUntil(urgency, [](const Channel& c) { return c.queue.size() < kQueueDepth; });
    return hand(&text, size, false, urgency);
}

bool LogFileSink::flush(const UrgencySource& urgency) {
    waitForWrites(urgency);
    bool partial;
    {
        std::lock_guard<std::mutex> locker(channel_->lock);
        partial = channel_->held > 0;
    }
    // The start of a page held back for the text after it goes out now.
    if (partial && hand(nullptr, 0, true, urgency)) waitForWrites(urgency);
    return usable();
}

LogFileSink::Outcome LogFileSink::close(const UrgencySource& urgency) {
    flush(urgency);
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
    const std::optional<Outcome> given = gaveUpAs();
    if (given && *given != Outcome::CloseNotAwaited) return *given;
    if (c.failed) return Outcome::Failed;
    return given.value_or(Outcome::Written);
}

LogFileSink::Outcome LogFileSink::failure() const {
    std::lock_guard<std::mutex> locker(channel_->lock);
    return gaveUpAs().value_or(Outcome::Failed);
}
