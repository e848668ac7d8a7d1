#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Opens and closes a FIFO's writing end after a few seconds, unless it goes
// first: an open that waits for a writer then returns and its reads find the
// end, so that a test of something that must not wait fails instead of
// hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const std::string& path);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Whether it has had to release a waiting open.
    bool fired();

private:
    std::mutex lock_;
    std::condition_variable dismissed_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};
