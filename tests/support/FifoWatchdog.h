#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Opens a FIFO's writing end after a few seconds unless it goes first, so
// that an open which waits for a writer ends and its test fails instead of
// hanging. The writing end closes when it goes, which ends a read that
// waits on the FIFO.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const std::string& path);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable dismissed_;
    bool done_ = false;
    int writer_ = -1;
    std::thread thread_;
};
