/*
 * A blocking first-in first-out command queue: post appends under the mutex and wakes one waiter,
 * next sleeps until an entry exists, and reportError also sets the flag checked at the end.
 */
#include "tests/decode/ToolEvents.h"

void ToolEvents::post(Command command) {
    {
        std::lock_guard<std::mutex> locker(lock_);
        queue_.push_back(command);
    }
    posted_.notify_one();
}

ToolEvents::Command ToolEvents::next() {
    std::unique_lock<std::mutex> locker(lock_);
    // The predicate catches commands posted before the wait began and ignores spurious wakeups.
    posted_.wait(locker, [this] { return !queue_.empty(); });
    const Command command = queue_.front();
    queue_.pop_front();
    return command;
}

void ToolEvents::reportError(const wxString& text) {
    errorReported_ = true;
    ConsoleEvents::reportError(text);
}
