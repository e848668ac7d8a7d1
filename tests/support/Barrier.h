#pragma once

#include <condition_variable>
#include <mutex>

// Releases all parties at once, so that test threads really overlap.
class Barrier {
public:
    explicit Barrier(int parties) : parties_(parties) {}
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--parties_ == 0) {
            cv_.notify_all();
            return;
        }
        cv_.wait(lock, [this] { return parties_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int parties_;
};
