#pragma once

#include <wx/string.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MessageStore;
class CaptureEvents;
class StoreSnapshot;
class LogFileSink;
struct CanFrame;

// The log writer: a thread that copies the frames added to the store into a
// text log file. With follow it goes on every 100 ms until stop(), then makes
// one last pass; every frame is written once, also when the store is cleared
// meanwhile: the frames stored after a clear follow those written before it.
// Without follow it writes exactly the frames stored when it was made and
// ends, whatever is cleared or added meanwhile. Either way it then closes
// the file and reports logWriterStopped(). A file that cannot be written is
// reported once, "Error writing log file: " and its name.
// After stop() the writer never waits on a write that makes no progress: it
// gives the write up after LogFileSink::kStallLimit, reports the file as not
// written, releases what it kept aside and ends, so that stop() and wait()
// together return within about a second. A write that progresses is not
// cut short.
class LogProducer {
public:
    // Starts the thread. Throws DraveloError 12 when the file cannot be
    // created and 11 when the thread cannot be started.
    LogProducer(MessageStore& store, CaptureEvents* events, const wxString& fileName, bool follow);
    // Stops the thread if it still runs and waits for it.
    ~LogProducer();
    LogProducer(const LogProducer&) = delete;
    LogProducer& operator=(const LogProducer&) = delete;

    void stop();
    // Waits until the thread has ended (the file is then closed, or left to
    // close by itself when its write was given up).
    void wait();
    // Appends the frame's line; DraveloError 17 once the file is closed.
    void write(const CanFrame& frame);

private:
    // Takes up to max frames into out; 0 when there are no more for now.
    using FrameTaker = std::function<size_t(CanFrame* out, size_t max)>;

    void entry();
    void copyFrames(const FrameTaker& take, CanFrame* frames, std::vector<char>& text);
    bool send(std::vector<char>& text, size_t size);  // caller holds lock_
    void closeFile();
    bool hasFailed();
    bool stopRequested();
    // What the file asks while a write makes no progress.
    const std::function<bool()> wantsToStop_ = [this] { return stopRequested(); };

    MessageStore& store_;
    std::unique_ptr<StoreSnapshot> snapshot_;  // what a writer without follow writes
    CaptureEvents* events_;
    wxString fileName_;  // as messages show it
    const bool follow_;
    std::mutex stopLock_;  // guards stop_; never held while writing
    std::condition_variable wake_;
    bool stop_ = false;
    std::mutex lock_;  // guards file_ and failed_
    std::unique_ptr<LogFileSink> file_;
    bool failed_ = false;
    std::mutex joinLock_;
    std::thread thread_;
};
