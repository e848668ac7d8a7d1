#include "capture/ReadManager.h"

#include <stdexcept>

#include "capture/CanReader.h"
#include "capture/CaptureEvents.h"
#include "capture/DraveloError.h"
#include "capture/LogReader.h"
#include "capture/Utils.h"

ReadManager::ReadManager() = default;

ReadManager::~ReadManager() {
    stopAll();
}

bool ReadManager::openSource(const wxString& errorPrefix,
                             const std::function<std::unique_ptr<FrameProducer>()>& make,
                             const OpenedHook& opened) {
    try {
        addProducer(make(), opened);
        return true;
    } catch (const DraveloError& e) {
        if (events_) events_->reportError(errorPrefix + e.message());
        return false;
    }
}

bool ReadManager::openLogFile(const wxString& fileName, const OpenedHook& opened) {
    return openSource(
        "Error opening log file: ", [&fileName] { return LogReader::open(fileName, true); }, opened);
}

bool ReadManager::openCanPort(int portIndex, int bitRateIndex, const OpenedHook& opened) {
    // A port that opened but found no free reader slot is closed again when
    // its source is deleted, so a later capture can open it.
    const uint32_t start = startTime_;
    return openSource(
        "Error opening CAN port: ",
        [=] { return std::make_unique<CanReader>(portIndex, bitRateIndex, start); }, opened);
}

void ReadManager::resetStartTime() {
    startTime_ = static_cast<uint32_t>(nowMicroseconds());
}

void ReadManager::stopAll() {
    std::lock_guard<std::mutex> locker(lock_);
    // Every thread is told first, so they wind down together.
    for (auto& reader : readers_)
        if (reader) reader->requestStop();
    for (auto& reader : readers_) reader.reset();
}

void ReadManager::reapFinished() {
    int running = 0;
    {
        std::lock_guard<std::mutex> locker(lock_);
        for (auto& reader : readers_) {
            if (!reader) continue;
            if (reader->endOfFile())
                reader.reset();
            else
                ++running;
        }
    }
    if (running == 0 && events_) events_->stopRequested();
}

void ReadManager::addProducer(std::unique_ptr<FrameProducer> producer, const OpenedHook& opened) {
    if (!store_) throw std::logic_error("ReadManager has no store");
    std::lock_guard<std::mutex> locker(lock_);
    for (auto& slot : readers_) {
        if (slot) continue;
        std::unique_ptr<Reader> reader = makeReader(std::move(producer));
        // Held until the hook has run: a thread that cannot be made must
        // leave what the hook would drop, and the hook must come before the
        // reader stores anything. On failure the reader and its source go here.
        reader->start();
        if (opened) opened();
        reader->release();
        slot = std::move(reader);
        return;
    }
    throw DraveloError(13, "Too many message readers alreay open");
}

int ReadManager::readerCount() {
    std::lock_guard<std::mutex> locker(lock_);
    int n = 0;
    for (auto& reader : readers_)
        if (reader) ++n;
    return n;
}

std::unique_ptr<Reader> ReadManager::makeReader(std::unique_ptr<FrameProducer> producer) {
    return std::make_unique<Reader>(std::move(producer), store_, filters_, events_);
}
