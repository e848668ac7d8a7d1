#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// An open log file whose writes happen on a thread of its own, so that the
// log writer can always stop: a FIFO whose reader holds it open without
// reading, or a file system that stops answering, would otherwise hold the
// writer in a write that never returns, and with it whoever waits for the
// writer (the window, as it closes). A write that makes no progress while
// its caller wants to stop is given up after kStallLimit: the text not yet
// written is not in the file, and the file is closed by the sink's thread
// as soon as the system lets that write return.
// Used by one thread at a time.
class LogFileSink {
public:
    static constexpr std::chrono::milliseconds kStallLimit{1000};
    // Asked while a write makes no progress: true when the caller wants to stop.
    using WantsToStop = std::function<bool()>;

    // Creates or truncates the file by the exact bytes of its name. The open
    // never waits: a FIFO that no one reads is refused. Null, with errno set,
    // when the file cannot be opened; std::system_error when the sink's
    // thread cannot be started.
    static std::unique_ptr<LogFileSink> create(const std::string& nameBytes);
    // Closes the file, or leaves it to the sink's thread when a write was
    // given up.
    ~LogFileSink();
    LogFileSink(const LogFileSink&) = delete;
    LogFileSink& operator=(const LogFileSink&) = delete;

    // Queues the first size bytes of text behind what is being written; text
    // gets back a buffer to fill next. Waits while the text before is still
    // being written. False when the file has failed, or was given up.
    bool put(std::vector<char>& text, size_t size, const WantsToStop& wantsToStop);
    // Waits until everything queued is written. False as put().
    bool flush(const WantsToStop& wantsToStop);
    // Writes what is queued and closes the file. False when anything was not
    // written or the close failed.
    bool close(const WantsToStop& wantsToStop);

private:
    struct Channel;
    explicit LogFileSink(int fd);
    bool waitForWrites(const WantsToStop& wantsToStop);

    std::shared_ptr<Channel> channel_;
    std::thread thread_;
};
