#include "capture/LogProducer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <vector>

#include "capture/CaptureEvents.h"
#include "capture/DraveloError.h"
#include "capture/FileNames.h"
#include "capture/LogFileSink.h"
#include "capture/LogLineFormat.h"
#include "capture/MessageStore.h"
#include "capture/StoreSnapshot.h"

namespace {
constexpr std::chrono::milliseconds kPassInterval(100);
// Frames copied out of the store under one hold of its lock.
constexpr size_t kBatch = 1024;
// The writer runs below normal priority (30 on a 0-100 scale, nice 8).
constexpr int kWriterNice = 8;
}  // namespace

LogProducer::LogProducer(MessageStore& store, CaptureEvents* events, const wxString& fileName,
                         bool follow, LogFileCalls calls)
    // Taken here, not on the thread: a clear that comes before the thread
    // runs must not change what is saved.
    : snapshot_(std::make_unique<StoreSnapshot>(
          store, follow ? StoreSnapshot::Kind::Growing : StoreSnapshot::Kind::Fixed)),
      events_(events),
      fileName_(fileNameForDisplay(fileName)),
      follow_(follow) {
    try {
        file_ = LogFileSink::create(fileNameBytes(fileName), std::move(calls));
        if (!file_) throw DraveloError(12, "Unable to open log file: " + fileName_);
        written_ = file_->writtenCounter();
        closeState_ = file_->closeState();
        abandonFile_ = file_->abandoner();
        thread_ = std::thread(&LogProducer::entry, this);
    } catch (const std::system_error& e) {
        file_.reset();
        throw DraveloError(
            11, wxString::Format("Error code (%d) retruned when trying to create logging thread",
                                 e.code().value()));
    }
}

LogProducer::~LogProducer() {
    stop();
    wait();
    closeFile();
}

void LogProducer::stop() {
    raise(LogFileSink::Urgency::Stop);
}

void LogProducer::hurry() {
    raise(LogFileSink::Urgency::Hurry);
}

void LogProducer::abandon() {
    // Straight to the file: the thread may be waiting on it, and would hear
    // of the abandon only at its next look.
    abandonFile_();
    raise(LogFileSink::Urgency::Abandon);
}

void LogProducer::raise(LogFileSink::Urgency urgency) {
    // Before the thread can see the stop: its last pass must end exactly
    // with the frames stored up to here.
    snapshot_->seal();
    {
        std::lock_guard<std::mutex> locker(stopLock_);
        urgency_ = std::max(urgency_, urgency);
    }
    wake_.notify_all();
}

LogFileSink::Urgency LogProducer::urgency() {
    std::lock_guard<std::mutex> locker(stopLock_);
    return urgency_;
}

void LogProducer::holdReports() {
    std::lock_guard<std::mutex> locker(reportLock_);
    holding_ = true;
}

wxString LogProducer::takeHeldReport() {
    {
        std::lock_guard<std::mutex> locker(reportLock_);
        if (!held_) return wxString();
        held_ = false;
    }
    // Said as things stand now: a close that was not waited for may have
    // returned since.
    std::lock_guard<std::mutex> locker(lock_);
    return failureText();
}

void LogProducer::report(const wxString& text) {
    // Under the lock, so a report is either on its way to the events or
    // held when holdReports() returns, never lost between the two.
    std::lock_guard<std::mutex> locker(reportLock_);
    if (holding_)
        held_ = true;
    else if (events_)
        events_->reportError(text);
}

std::shared_ptr<const std::atomic<uint64_t>> LogProducer::writtenCounter() const {
    return written_;
}

void LogProducer::wait() {
    std::lock_guard<std::mutex> locker(joinLock_);
    if (thread_.joinable()) thread_.join();
}

void LogProducer::write(const CanFrame& frame) {
    std::vector<char> line(kMaxLogLineSize);
    const size_t size = formatLogLine(frame, line.data());
    std::lock_guard<std::mutex> locker(lock_);
    if (!file_) throw DraveloError(17, "Attempt to write to a closed log file");
    send(line, size);
}

bool LogProducer::send(std::vector<char>& text, size_t size) {
    if (failed_) return false;
    if (size > 0 && !file_->put(text, size, urgencySource_)) fileFailed();
    return !failed_;
}

void LogProducer::fileFailed() {
    failed_ = true;
    stoppedAs_ = file_->failure();
}

void LogProducer::closeFile() {
    std::lock_guard<std::mutex> locker(lock_);
    if (file_) closed_ = file_->close(urgencySource_);
    file_.reset();
}

wxString LogProducer::failureText() const {
    using Outcome = LogFileSink::Outcome;
    using CloseState = LogFileSink::CloseState;
    const wxString text = "Error writing log file: " + fileName_;
    // Why the file stopped taking text says most of what it lacks.
    const std::optional<Outcome> how = stoppedAs_ ? stoppedAs_ : closed_;
    if (how == Outcome::Abandoned) return text + ": the save was abandoned; the file is incomplete";
    if (how == Outcome::GivenUp)
        return text +
               ": the file took no data for a second; the save was given up and the file "
               "is incomplete";
    if (failed_ || how == Outcome::Failed) return text;
    if (how == Outcome::CloseNotAwaited) {
        // The close's own result, once it has returned.
        switch (closeState_->load()) {
            case CloseState::Pending:
                return text +
                       ": the program stopped waiting for the file to be closed; it may be "
                       "incomplete";
            case CloseState::Failed:
                return text;
            case CloseState::Closed:
                break;
        }
    }
    if (missing_ == 1)
        return text +
               ": 1 frame was overwritten before it could be written; it is missing from the file";
    if (missing_ > 1)
        return text + wxString::Format(
                          ": %llu frames were overwritten before they could be written; "
                          "they are missing from the file",
                          static_cast<unsigned long long>(missing_));
    return wxString();
}

void LogProducer::copyFrames(const FrameTaker& take, CanFrame* frames, std::vector<char>& text) {
    // Lines are formatted outside both locks; the store lock and the
    // writer's lock are never held together.
    size_t n;
    while ((n = take(frames, kBatch)) > 0) {
        text.resize(kBatch * kMaxLogLineSize);
        size_t size = 0;
        for (size_t i = 0; i < n; ++i) size += formatLogLine(frames[i], text.data() + size);
        std::lock_guard<std::mutex> locker(lock_);
        if (!file_ || !send(text, size)) return;
    }
    // Each pass reaches the file, so a log saved during capture is complete
    // up to the last pass whatever happens to the program afterwards.
    std::lock_guard<std::mutex> locker(lock_);
    if (file_ && !failed_ && !file_->flush(urgencySource_)) fileFailed();
}

void LogProducer::entry() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWriterNice);
    std::unique_ptr<CanFrame[]> frames(new CanFrame[kBatch]);
    std::vector<char> text;
    bool reported = false;
    // A log that cannot be written (a full disk) is said at once, not when
    // the capture ends: what is not written is lost.
    auto reportFailure = [&] {
        if (reported) return;
        wxString text;
        {
            std::lock_guard<std::mutex> locker(lock_);
            text = failureText();
        }
        if (text.empty()) return;
        reported = true;
        report(text);
    };
    const FrameTaker take = [this](CanFrame* out, size_t max) { return snapshot_->take(out, max); };
    if (!follow_) {
        copyFrames(take, frames.get(), text);
    } else {
        for (;;) {
            // The stop is read before the pass: a stop that comes while a
            // pass copies must still be followed by a pass that sees
            // everything stored before it, or the end of the capture would
            // be lost.
            const bool last = stopRequested();
            snapshot_->extend();
            copyFrames(take, frames.get(), text);
            reportFailure();
            if (last) break;
            if (reported) snapshot_->release();  // nothing more reaches the file
            std::unique_lock<std::mutex> locker(stopLock_);
            // A stop wakes the pause early; one more pass follows it.
            wake_.wait_for(locker, kPassInterval,
                           [this] { return urgency_ >= LogFileSink::Urgency::Stop; });
        }
    }
    // Also when the file was given up: the store need keep nothing more
    // aside for it.
    const uint64_t missing = snapshot_->missing();
    snapshot_->release();
    {
        std::lock_guard<std::mutex> locker(lock_);
        missing_ = missing;
    }
    closeFile();
    reportFailure();
    if (events_) events_->logWriterStopped();
}
