#include "capture/Reader.h"

#include <cerrno>
#include <exception>
#include <system_error>

#include "capture/CaptureEvents.h"
#include "capture/DraveloError.h"
#include "capture/EndOfFileException.h"
#include "capture/FilterSource.h"
#include "capture/MessageStore.h"
#include "capture/SourceFailure.h"

namespace {
// After a source fails twice in a row, it is asked again only after this
// pause, so a source that keeps failing does not spin its thread.
constexpr std::chrono::milliseconds kFailurePause(10);

// An exception's own text; a library's may be in the locale's 8-bit
// encoding rather than UTF-8.
wxString exceptionText(const char* what) {
    wxString text = wxString::FromUTF8(what);
    if (text.empty()) text = wxString::From8BitData(what);
    return text.empty() ? wxString("unknown error") : text;
}

// Tells the user, once and before the reader ends, why its frames stop. Short
// of memory, making the text or reporting it may fail: the reader ends all the
// same, and no exception may leave its thread.
template <typename MakeText>
void reportOnce(CaptureEvents* events, MakeText makeText) {
    if (!events) return;
    try {
        events->reportError(makeText());
    } catch (...) {
    }
}

// The store has given every index up to the last one: nothing more can be
// stored or saved until it is cleared. The whole capture ends, not only the
// source that met it, or it would go on looking alive while storing nothing;
// sources without traffic would never notice on their own.
void endCaptureNumberingFull(CaptureEvents* events, const FrameProducer& source) {
    reportOnce(events, [&] {
        return source.failureText(
            "No more messages can be numbered until the displayed messages are cleared");
    });
    if (!events) return;
    try {
        events->stopRequested();
    } catch (...) {
    }
}
}  // namespace

Reader::Reader(std::unique_ptr<FrameProducer> source, MessageStore* store, FilterSource* filters,
               CaptureEvents* events)
    : source_(std::move(source)), store_(store), filters_(filters), events_(events) {}

Reader::~Reader() {
    requestStop();
    if (thread_.joinable()) thread_.join();
}

void Reader::launch() {
    thread_ = std::thread(&Reader::entry, this);
}

void Reader::start() {
    if (thread_.joinable())
        throw DraveloError(13, "Unable to create reader thread because it's already running");
    try {
        launch();
    } catch (const std::system_error& e) {
        if (e.code().value() == EAGAIN)
            throw DraveloError(14, "Unable to create reader thread due to lack of resources");
        throw DraveloError(
            11, wxString::Format("Unknown error code (%d) when trying to create reader thread",
                                 e.code().value()));
    }
}

void Reader::release() {
    {
        std::lock_guard<std::mutex> locker(pauseLock_);
        released_ = true;
    }
    wake_.notify_all();
}

void Reader::requestStop() {
    {
        std::lock_guard<std::mutex> locker(pauseLock_);
        stop_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
}

bool Reader::pause(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> locker(pauseLock_);
    return wake_.wait_for(locker, time, [this] { return stopping(); });
}

void Reader::entry() {
    {
        std::unique_lock<std::mutex> locker(pauseLock_);
        wake_.wait(locker, [this] { return released_ || stopping(); });
    }
    CanFrame frame;
    while (!stopping()) {
        if (endOfFile()) {
            // Finished: nothing to do until the manager deletes this reader.
            std::unique_lock<std::mutex> locker(pauseLock_);
            wake_.wait(locker, [this] { return stopping(); });
            break;
        }
        readOne(frame);
    }
}

void Reader::readOne(CanFrame& frame) {
    MessageStore::AddResult added = MessageStore::AddResult::Stored;
    try {
        if (!source_->getFrame(frame)) return;
        failures_ = 0;
        if (filters_) {
            const std::shared_ptr<const FrameFilter> filter = filters_->activeFilter();
            if (filter && !filter->match(frame)) return;
        }
        added = store_->add(frame);
    } catch (const DraveloError&) {
        // A failed read or add loses that frame only; the source is asked again.
        if (++failures_ > 1) pause(kFailurePause);
    } catch (const EndOfFileException&) {
        finish();
    } catch (const SourceFailure& failure) {
        reportOnce(events_, [&] { return failure.message(); });
        finish();
    } catch (const std::exception& e) {
        // Anything else leaves the source in an unknown state: this reader is
        // done, and it ends as a finished file does, so the run can end.
        reportOnce(events_, [&] { return source_->failureText(exceptionText(e.what())); });
        finish();
    } catch (...) {
        reportOnce(events_, [&] { return source_->failureText("unknown error"); });
        finish();
    }
    // Only one reader of a capture is told NumberingFull, so the capture's
    // end is reported once however many readers run; every reader that is
    // refused ends, so none goes on reading for a store that takes nothing.
    const bool firstRefused = added == MessageStore::AddResult::NumberingFull;
    if (firstRefused) endCaptureNumberingFull(events_, *source_);
    if (firstRefused || added == MessageStore::AddResult::StillFull) finish();
}

void Reader::finish() {
    endOfFile_.store(true, std::memory_order_release);
    if (events_) events_->readerFileEnded();
}
