#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// How a log file is reached: the system's write() and close(), unless a test
// stands in for a target (a slow network share, a close that takes seconds).
struct LogFileCalls {
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> close;
};

// An open log file whose writes happen on a thread of its own, so that the
// log writer can always stop: a FIFO whose reader holds it open without
// reading, or a file system that stops answering, would otherwise hold the
// writer in a write that never returns, and with it whoever waits for the
// writer. Progress is what the file accepts: text goes out one page of the
// file at a time, each write ending on a page boundary, so that a target
// that takes a page a second or more shows progress within the stall limit
// whatever it did before. The start of a page waits for the text after it
// until a flush or the close. How long the sink waits is the caller's
// urgency, asked while it waits (see Urgency). Used by one thread at a time.
class LogFileSink {
public:
    static constexpr std::chrono::milliseconds kStallLimit{1000};

    // What the caller wants while the sink waits, in rising order.
    enum class Urgency {
        None,     // wait as long as the file takes
        Stop,     // give up a write that has taken nothing for kStallLimit (and
                  // the time to look again) since the later of the stop and
                  // its last progress; a close is waited for, however long
        Hurry,    // the program is ending: also give up a close that has not
                  // returned kStallLimit after the later of the hurry and its start
        Abandon,  // give up now
    };
    using UrgencySource = std::function<Urgency()>;

    // How a file ended.
    enum class Outcome {
        Written,          // everything written, and the file closed
        Failed,           // a write or the close returned an error
        GivenUp,          // a write made no progress and was given up
        Abandoned,        // a write was abandoned: the file lacks the rest
        CloseNotAwaited,  // everything was written, but the close was not
                          // waited for: the file may be incomplete
    };

    // Creates or truncates the file by the exact bytes of its name. The open
    // never waits: a FIFO that no one reads is refused. Null, with errno set,
    // when the file cannot be opened; std::system_error when the sink's
    // thread cannot be started.
    static std::unique_ptr<LogFileSink> create(const std::string& nameBytes,
                                               LogFileCalls calls = {});
    // Closes the file, or leaves it to the sink's thread when it was given up.
    ~LogFileSink();
    LogFileSink(const LogFileSink&) = delete;
    LogFileSink& operator=(const LogFileSink&) = delete;

    // Queues the first size bytes of text behind what is being written; text
    // gets back a buffer to fill next (maybe empty). Waits while a few texts
    // before it are still to be written. False when the file has failed, was
    // given up, or the save is abandoned.
    bool put(std::vector<char>& text, size_t size, const UrgencySource& urgency);
    // Waits until everything queued is written. False as put().
    bool flush(const UrgencySource& urgency);
    // Writes what is queued and closes the file.
    Outcome close(const UrgencySource& urgency);

    // Why put() or flush() returned false: Failed, GivenUp or Abandoned.
    Outcome failure() const;

    // Gives the file up at once, from any thread, also while the sink's user
    // waits in put(), flush() or close(): no write begins after it returns,
    // only one under way may end. Usable after the sink has gone.
    std::function<void()> abandoner() const;

    // The count of bytes that the file has taken so far; it may be read from
    // any thread, also after the sink has gone.
    std::shared_ptr<const std::atomic<uint64_t>> writtenCounter() const;
    // What the file's close returned, once it has; it may be read from any
    // thread, also after the sink has gone or stopped waiting for the close.
    enum class CloseState { Pending, Closed, Failed };
    std::shared_ptr<const std::atomic<CloseState>> closeState() const;

private:
    struct Channel;
    LogFileSink(int fd, LogFileCalls calls);
    void waitForWrites(const UrgencySource& urgency);
    // Waits until done, or the sink gives up while the file has work.
    void waitUntil(const UrgencySource& urgency, bool (*done)(const Channel&));
    // Hands text (none: only what waits for a page) to the thread; false
    // when the file has failed, was given up, or the save is abandoned.
    bool hand(std::vector<char>* text, size_t size, bool toEnd, const UrgencySource& urgency);
    bool shouldGiveUp(Urgency urgency);  // caller holds the channel's lock
    // How the file was given up, by the sink or by an abandon; caller holds
    // the channel's lock.
    std::optional<Outcome> gaveUpAs() const;
    bool usable();

    std::shared_ptr<Channel> channel_;
    std::thread thread_;
    // When the caller first asked to stop, and to hurry; counted by the
    // waiting thread only.
    std::optional<std::chrono::steady_clock::time_point> stopSince_;
    std::optional<std::chrono::steady_clock::time_point> hurrySince_;
    std::optional<Outcome> gaveUpAs_;
};
