#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "capture/FrameProducer.h"
#include "capture/Reader.h"

class MessageStore;
class FilterSource;
class CaptureEvents;

// Owner of up to eight reader threads, one per open source, and of the
// capture start time. Its operations run on the GUI thread (or the thread
// that plays its part); reader threads never take its lock.
class ReadManager {
public:
    static constexpr int kMaxReaders = 8;

    ReadManager();
    // Stops every reader.
    virtual ~ReadManager();
    ReadManager(const ReadManager&) = delete;
    ReadManager& operator=(const ReadManager&) = delete;

    // What readers work with; set before a source is opened. The store and
    // the filter source must outlive every reader (stopAll first).
    void setStore(MessageStore* store) { store_ = store; }
    void setFilterSource(FilterSource* filters) { filters_ = filters; }
    void setEvents(CaptureEvents* events) { events_ = events; }

    // What an open runs once its source is there and its reader thread has
    // started, before that reader reads or stores anything:
    // the caller's moment to drop what an earlier capture stored. It runs on
    // the opening thread with the manager's lock held (it must not call the
    // manager), and not at all when the source cannot be opened, finds no
    // free slot or gets no thread.
    using OpenedHook = std::function<void()>;

    // Opens the log file as a source that ends at the end of the file. An
    // error is reported as "Error opening log file: " followed by its text
    // and does not pass on; the result says whether a reader now runs.
    bool openLogFile(const wxString& fileName, const OpenedHook& opened = {});
    // Opens the card port at the bit rate of the index (0-7) as a source
    // whose time stamps count from the start time. An error is reported as
    // "Error opening CAN port: " followed by its text and does not pass on;
    // the result says whether a reader now runs.
    bool openCanPort(int portIndex, int bitRateIndex, const OpenedHook& opened = {});
    // Makes a source with make() and adds a reader for it. A DraveloError
    // from either is reported as errorPrefix followed by its text. The
    // card-port sources open through here as well.
    bool openSource(const wxString& errorPrefix,
                    const std::function<std::unique_ptr<FrameProducer>()>& make,
                    const OpenedHook& opened = {});

    void resetStartTime();
    uint32_t startTime() const { return startTime_; }

    // Stops every reader and waits for their threads.
    void stopAll();
    // Deletes the readers whose file has ended; when none is left,
    // stopRequested() follows.
    void reapFinished();
    // Runs a reader for the source in the first free slot, calling opened
    // once its thread has started and before it reads. DraveloError 13 when
    // all slots are in use, or 11, 13, 14 when its thread cannot be started;
    // the source is then deleted and opened is not called.
    void addProducer(std::unique_ptr<FrameProducer> producer, const OpenedHook& opened = {});

    int readerCount();

protected:
    virtual std::unique_ptr<Reader> makeReader(std::unique_ptr<FrameProducer> producer);

private:
    uint32_t startTime_ = 0;
    MessageStore* store_ = nullptr;
    FilterSource* filters_ = nullptr;
    CaptureEvents* events_ = nullptr;
    std::mutex lock_;  // guards readers_
    std::unique_ptr<Reader> readers_[kMaxReaders];
};
