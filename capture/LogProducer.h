#pragma once

#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "capture/LogFileSink.h"

class MessageStore;
class CaptureEvents;
class StoreSnapshot;
struct CanFrame;

// The log writer: a thread that copies the frames added to the store into a
// text log file. With follow it goes on every 100 ms until stop(), then makes
// one last pass; the file gets every frame stored from its start up to the
// stop, once and in the order stored, also when the store is cleared
// meanwhile, and nothing stored after the stop (a new capture that clears
// and fills the store while the file still takes the old one). Without
// follow it writes exactly the frames stored when it was made and ends,
// whatever is cleared or added meanwhile. Frames still to be written that
// new ones push out of the store's ring are kept aside, as many as the ring
// holds; the file lacks those past that, and the report says how many.
// Either way it then closes the file and reports logWriterStopped(). A file
// that cannot be written is reported once, "Error writing log file: " and
// its name.
// How long it waits on a slow file is the caller's choice (see
// LogFileSink::Urgency): after stop() it gives up a write that has taken
// nothing for LogFileSink::kStallLimit, so that stop() and wait() together
// return within about a second then, but never cuts short a write that
// progresses, however slowly, nor a close that takes its time; hurry() also
// gives up a close that does not return within the limit, and abandon()
// gives up at once. Either way what it kept aside is released.
class LogProducer {
public:
    // Starts the thread. Throws DraveloError 12 when the file cannot be
    // created and 11 when the thread cannot be started.
    LogProducer(MessageStore& store, CaptureEvents* events, const wxString& fileName, bool follow,
                LogFileCalls calls = {});
    // Stops the thread if it still runs and waits for it.
    ~LogProducer();
    LogProducer(const LogProducer&) = delete;
    LogProducer& operator=(const LogProducer&) = delete;

    // No frame stored from now on goes into the file.
    void stop();
    // The program is ending: as stop(), and a close that has not returned
    // within the limit is not waited for either.
    void hurry();
    // Gives up the file at once: no write to it begins after this returns,
    // and what is not written yet is not in it.
    void abandon();
    // From now on a report is kept for takeHeldReport() instead of going to
    // the events, for whoever waits for the writer to show it.
    void holdReports();
    // The report kept since holdReports(), as things stand when it is taken;
    // empty when there is none.
    wxString takeHeldReport();
    // The count of bytes the file has taken so far: any thread may read it,
    // without waiting, also after the writer has gone.
    std::shared_ptr<const std::atomic<uint64_t>> writtenCounter() const;
    const wxString& fileName() const { return fileName_; }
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
    void fileFailed();                                // caller holds lock_
    void closeFile();
    void raise(LogFileSink::Urgency urgency);
    LogFileSink::Urgency urgency();
    bool stopRequested() { return urgency() >= LogFileSink::Urgency::Stop; }
    // What to report of the file, or empty; caller holds lock_.
    wxString failureText() const;
    void report(const wxString& text);
    // What the file asks while it waits.
    const LogFileSink::UrgencySource urgencySource_ = [this] { return urgency(); };

    // What goes into the file: the frames stored at the start, and with
    // follow those stored later until the stop seals it.
    const std::unique_ptr<StoreSnapshot> snapshot_;
    CaptureEvents* events_;
    wxString fileName_;  // as messages show it
    const bool follow_;
    std::mutex stopLock_;  // guards urgency_; never held while writing
    std::condition_variable wake_;
    LogFileSink::Urgency urgency_ = LogFileSink::Urgency::None;
    std::mutex lock_;  // guards file_, failed_, stoppedAs_ and closed_
    std::unique_ptr<LogFileSink> file_;
    std::shared_ptr<const std::atomic<uint64_t>> written_;  // set with file_, kept after it
    std::shared_ptr<const std::atomic<LogFileSink::CloseState>> closeState_;  // as written_
    std::function<void()> abandonFile_;              // set with file_, kept after it
    bool failed_ = false;                            // frames are missing from the file
    std::optional<LogFileSink::Outcome> stoppedAs_;  // why the file stopped taking text
    std::optional<LogFileSink::Outcome> closed_;     // how the file ended
    uint64_t missing_ = 0;                           // frames the file lacks: once it has ended
    std::mutex reportLock_;                          // guards holding_ and held_
    bool holding_ = false;
    bool held_ = false;  // a report waits for takeHeldReport()
    std::mutex joinLock_;
    std::thread thread_;
};
