#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "capture/FrameProducer.h"

class MessageStore;
class FilterSource;
class CaptureEvents;
struct CanFrame;

// A reader thread: asks its source for frames, passes each through the
// active filter and adds the accepted ones to the store. When its log file
// ends, its source fails for good, or the store can number no more frames,
// it reports readerFileEnded() once and idles until it is deleted.
// Owned by the read manager; deleting it stops the thread, waits for it and
// deletes the source.
class Reader {
public:
    Reader(std::unique_ptr<FrameProducer> source, MessageStore* store, FilterSource* filters,
           CaptureEvents* events);
    virtual ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Starts the thread, held before it reads anything until release():
    // DraveloError 14 without resources for it, 13 when it already runs, 11
    // for any other failure.
    void start();
    // Lets the started thread read.
    void release();
    // Asks the thread to end without waiting for it.
    void requestStop();
    // Its file has ended or its source has failed: it reads no more.
    bool endOfFile() const { return endOfFile_.load(std::memory_order_acquire); }

protected:
    // Creates the thread that runs entry(); throws std::system_error.
    virtual void launch();
    void entry();

private:
    void readOne(CanFrame& frame);
    void finish();
    // Sleeps up to the given time; true when the thread is to end.
    bool pause(std::chrono::milliseconds time);
    bool stopping() const { return stop_.load(std::memory_order_acquire); }

    std::unique_ptr<FrameProducer> source_;
    MessageStore* store_;
    FilterSource* filters_;
    CaptureEvents* events_;
    std::atomic<bool> stop_{false};
    bool released_ = false;  // guarded by pauseLock_
    std::atomic<bool> endOfFile_{false};
    int failures_ = 0;  // source errors in a row; touched by the thread only
    std::mutex pauseLock_;
    std::condition_variable wake_;
    std::thread thread_;
};
