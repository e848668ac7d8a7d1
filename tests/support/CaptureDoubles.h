#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capture/CanFrame.h"
#include "capture/CaptureEvents.h"
#include "capture/EndOfFileException.h"
#include "capture/FrameProducer.h"
#include "capture/FrameTracker.h"
#include "capture/MessageStore.h"
#include "capture/ReadManager.h"

// Frames with time stamps from..from+count-1 (id = time stamp), then the end
// of its file. Counts its own destruction.
class ScriptedProducer : public FrameProducer {
public:
    ScriptedProducer(uint32_t from, uint32_t count, std::atomic<int>* destroyed = nullptr)
        : next_(from), end_(from + count), destroyed_(destroyed) {}
    ~ScriptedProducer() override {
        if (destroyed_) ++*destroyed_;
    }
    bool getFrame(CanFrame& frame) override {
        if (next_ == end_) throw EndOfFileException();
        frame = CanFrame();
        frame.timestamp = next_;
        frame.id = next_++;
        return true;
    }

private:
    uint32_t next_;
    uint32_t end_;
    std::atomic<int>* destroyed_;
};

// A source that never ends and rarely has a frame, as an idle card port.
class IdleProducer : public FrameProducer {
public:
    explicit IdleProducer(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}
    ~IdleProducer() override {
        if (destroyed_) ++*destroyed_;
    }
    bool getFrame(CanFrame&) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    }

private:
    std::atomic<int>* destroyed_;
};

// Stands between a store and its tracker while it lives, passing every call
// on, and counts the store's clears and the frames stored before the last
// one: a clear that comes after a new source's first frame shows there.
class ClearWatch : public FrameTracker {
public:
    ClearWatch(MessageStore& store, FrameTracker* next) : store_(store), next_(next) {
        store_.setTracker(this);
    }
    ~ClearWatch() override { store_.setTracker(next_); }
    ClearWatch(const ClearWatch&) = delete;
    ClearWatch& operator=(const ClearWatch&) = delete;

    void track(int32_t index, CanFrame* frame) override {
        ++tracked_;
        if (next_) next_->track(index, frame);
    }
    void storeCleared() override {
        ++clears_;
        trackedAtClear_ = tracked_.load();
        if (next_) next_->storeCleared();
    }
    int clears() const { return clears_; }
    // Frames stored since the watch began, up to the last clear.
    int trackedBeforeLastClear() const { return trackedAtClear_; }

private:
    MessageStore& store_;
    FrameTracker* next_;
    std::atomic<int> tracked_{0};
    std::atomic<int> clears_{0};
    std::atomic<int> trackedAtClear_{0};
};

// Records what the capture layer reports, and lets a test wait for it.
class RecordingEvents : public CaptureEvents {
public:
    void readerFileEnded() override { bump(fileEnded_); }
    void stopRequested() override { bump(stops_); }
    void logWriterStopped() override { bump(writerStopped_); }
    void reportError(const wxString& text) override {
        std::lock_guard<std::mutex> locker(lock_);
        errors_.push_back(text.ToStdString());
    }

    int fileEnded() { return read(fileEnded_); }
    int stops() { return read(stops_); }
    int writerStopped() { return read(writerStopped_); }
    std::vector<std::string> errors() {
        std::lock_guard<std::mutex> locker(lock_);
        return errors_;
    }
    // Waits (at most a minute, against a hang) until n files have ended.
    bool waitForFileEnded(int n) {
        std::unique_lock<std::mutex> locker(lock_);
        return changed_.wait_for(locker, std::chrono::minutes(1), [&] { return fileEnded_ >= n; });
    }

private:
    void bump(int& counter) {
        {
            std::lock_guard<std::mutex> locker(lock_);
            ++counter;
        }
        changed_.notify_all();
    }
    int read(int& counter) {
        std::lock_guard<std::mutex> locker(lock_);
        return counter;
    }

    std::mutex lock_;
    std::condition_variable changed_;
    int fileEnded_ = 0;
    int stops_ = 0;
    int writerStopped_ = 0;
    std::vector<std::string> errors_;
};

// After one of two readers has failed and been reported: the report came
// once and that reader ended; reaping leaves the other one running, and no
// stop is asked for. Then everything stops.
inline void expectOneReaderEndedAndTheOtherRunning(ReadManager& manager, RecordingEvents& events) {
    EXPECT_EQ(events.errors().size(), 1u);
    EXPECT_EQ(events.fileEnded(), 1);
    manager.reapFinished();
    EXPECT_EQ(manager.readerCount(), 1);
    EXPECT_EQ(events.stops(), 0);
    manager.stopAll();
}
