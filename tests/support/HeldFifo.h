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
