#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A FIFO whose reading end is held open and not read, as by a program that
// hangs: whoever writes to it fills it and then waits. Unless read before,
// it starts reading by itself after the patience has run out and says so,
// so that a test of something that must not wait fails instead of hanging.
class HeldFifo {
public:
    explicit HeldFifo(const std::string& path,
                      std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~HeldFifo();
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Whether the patience ran out and it had to read.
    bool released();
    // Reads, a chunk at a time with a pause after each, until every writer
    // has closed it; what it read. ended is false when the writers were
    // still there after the limit.
    std::string readToEnd(bool& ended, std::chrono::milliseconds limit = std::chrono::seconds(10),
                          size_t chunk = 1 << 16,
                          std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    // Closes the reading end: a writer's next write fails.
    void close();

private:
    void dismissWatchdog();

    int fd_ = -1;
    std::mutex lock_;
    std::condition_variable dismissed_;
    bool done_ = false;
    bool released_ = false;
    std::thread watchdog_;
};

// Reads a held FIFO on a thread of its own, a chunk at a time with a pause
// after each, as a slow target takes data, while the test drives the
// program; by default a few KiB every 20 ms.
class SlowFifoReader {
public:
    explicit SlowFifoReader(HeldFifo& fifo, size_t chunk = 1 << 15,
                            std::chrono::milliseconds pause = std::chrono::milliseconds(20),
                            std::chrono::milliseconds limit = std::chrono::seconds(60))
        : thread_([this, &fifo, chunk, pause, limit] {
              text_ = fifo.readToEnd(ended_, limit, chunk, pause);
          }) {}
    ~SlowFifoReader() { join(); }
    SlowFifoReader(const SlowFifoReader&) = delete;
    SlowFifoReader& operator=(const SlowFifoReader&) = delete;
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // Once joined.
    const std::string& text() const { return text_; }
    bool ended() const { return ended_; }

private:
    std::string text_;
    bool ended_ = false;
    std::thread thread_;
};
