#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "capture/FrameProducer.h"

class CanIntf;
class DraveloError;

// A card port as a frame source: reads one frame at a time with a 200 ms
// wait, makes its time stamp count from the capture start, and keeps the
// port's bus-load figure up to date once a second from the bits it counts.
// Runs only on its reader thread.
class CanReader : public FrameProducer {
public:
    static constexpr int kReadWaitMs = 200;
    static constexpr uint32_t kLoadWindow = 1000000;  // microseconds between load figures

    // Opens the port's device, sets the bit rate from its index and opens the
    // port on the card; a DraveloError of any step passes on (and the port,
    // when it was opened, is closed again).
    CanReader(int portIndex, int bitRateIndex, uint32_t startTime);
    // Closes the port.
    ~CanReader() override;
    CanReader(const CanReader&) = delete;
    CanReader& operator=(const CanReader&) = delete;

    // False when no frame came within the wait. A driver error other than a
    // time-out passes on; once reads have failed without a break for
    // kGiveUpAfter, SourceFailure "Error reading CAN port: " with its text.
    bool getFrame(CanFrame& frame) override;
    // "Error reading CAN port: " and the reason.
    wxString failureText(const wxString& reason) const override;

    // A one-off failure is retried; a port whose reads fail this long without
    // a frame or a time-out between them is gone (its device vanished, the
    // driver went away) and will not come back on this handle.
    static constexpr std::chrono::milliseconds kGiveUpAfter{1000};

    // The bits a frame takes in the load figure: 48 (68 with a 29-bit
    // identifier) plus 8 per data byte.
    static uint32_t frameBits(const CanFrame& frame);

private:
    void updateLoad(uint32_t now);
    void noteFailure(const DraveloError& error);

    uint32_t startTime;
    uint32_t lastLoadTime;
    uint32_t loadWindow = kLoadWindow;
    uint32_t bitCount = 0;
    std::unique_ptr<CanIntf> port;
    double loadFactor;
    bool failing = false;  // the last read failed
    std::chrono::steady_clock::time_point failingSince;
};
