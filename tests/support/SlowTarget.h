#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/LogFileSink.h"

// Stands in for a log file's target. Shared with the calls, which may
// outlive the test when a close is not waited for.
struct SlowTarget {
    using milliseconds = std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;

    uint64_t fastBytes = 0;      // the file's first bytes are taken at once
    milliseconds perPage{0};     // then each write takes this per started 4 KiB
    milliseconds closeTakes{0};  // the close returns after this
    bool closeFails = false;     // the close reports EIO (after closing)
    struct Write {
        uint64_t at;
        size_t size;
        Clock::time_point started;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Write> made;
    bool slow = false;  // a write has reached the slow part
    bool closed = false;
    bool held = false;  // writes wait until release()

    // Waits until the file has been closed, for a test that stopped waiting
    // for it.
    bool waitClosed(milliseconds limit);
    bool waitSlow(milliseconds limit);
    // Waits until n writes have begun.
    bool waitWrites(size_t n, milliseconds limit);
    std::vector<Write> writesMade();
    int writesStartedAfter(Clock::time_point when);
    // Holds every write that begins from now on, until release().
    void hold();
    void release();
};

LogFileCalls callsTo(const std::shared_ptr<SlowTarget>& target);
