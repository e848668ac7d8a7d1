#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

// The simulator's one thread: waits on sockets and timers with poll and runs
// their handlers in turn, so the simulated cards need no locks.
class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using Handler = std::function<void()>;
    using TimerId = uint64_t;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Calls onReadable whenever fd can be read (or has hung up).
    void watch(int fd, Handler onReadable);
    void unwatch(int fd);

    TimerId addTimer(Clock::time_point when, Handler handler);
    TimerId addTimerIn(std::chrono::milliseconds delay, Handler handler) {
        return addTimer(Clock::now() + delay, std::move(handler));
    }
    // Nothing when the timer has run or was cancelled already.
    void cancelTimer(TimerId id);

    // Runs until stop() or a termination signal; true when a signal ended it.
    bool run();
    void stop() { stopping_ = true; }

    // Routes SIGTERM and SIGINT into the loop (call once, before run).
    void catchTerminationSignals();

private:
    void runDueTimers();
    int pollTimeoutMs() const;

    std::unordered_map<int, Handler> watched_;
    std::multimap<Clock::time_point, TimerId> timerQueue_;
    std::unordered_map<TimerId, std::pair<Clock::time_point, Handler>> timers_;
    TimerId nextTimer_ = 1;
    bool stopping_ = false;
    bool signalled_ = false;
};
