#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "app/core/ConsoleEvents.h"

// The tool's stand-in for the main window's event queue: readers post to it
// from their threads, the main thread takes the commands in order.
class ToolEvents : public ConsoleEvents {
public:
    enum Command { kReaderFinished = 20101, kStop = 20004 };

    void readerFileEnded() override { post(kReaderFinished); }
    void stopRequested() override { post(kStop); }
    void reportError(const wxString& text) override;

    Command next();  // waits for the next command
    bool errorReported() const { return errorReported_.load(); }

private:
    void post(Command command);

    std::atomic<bool> errorReported_{false};
    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<Command> queue_;
};
