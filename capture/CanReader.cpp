#include "capture/CanReader.h"

#include "capture/CanFrame.h"
#include "capture/DraveloError.h"
#include "capture/SourceFailure.h"
#include "capture/Utils.h"
#include "card/CanIntf.h"

namespace {
constexpr int kTimeoutCode = 8;
}  // namespace

CanReader::CanReader(int portIndex, int bitRateIndex, uint32_t startTime)
    : startTime(startTime), lastLoadTime(startTime) {
    port = std::make_unique<CanIntf>(portIndex);
    port->setBaud(bitRateIndex);
    port->open();
    loadFactor = 100.0 / CanIntf::getBitRate(bitRateIndex);
}

CanReader::~CanReader() = default;

uint32_t CanReader::frameBits(const CanFrame& frame) {
    return ((frame.id & ID_EXTENDED) ? 68u : 48u) + 8u * frame.length();
}

bool CanReader::getFrame(CanFrame& frame) {
    uint32_t now;
    bool produced;
    try {
        port->read(frame, kReadWaitMs);
        now = frame.timestamp;
        frame.timestamp = now - startTime;
        bitCount += frameBits(frame);
        produced = true;
    } catch (const DraveloError& e) {
        if (e.code != kTimeoutCode) {
            noteFailure(e);
            throw;
        }
        now = static_cast<uint32_t>(nowMicroseconds());
        produced = false;
    }
    failing = false;
    updateLoad(now);
    return produced;
}

void CanReader::updateLoad(uint32_t now) {
    const uint32_t elapsed = now - lastLoadTime;
    // A frame stamped a little before the last figure was taken (it arrived
    // as a read timed out) would wrap to an interval of about 71 minutes and
    // read as an idle second: such a time is not an interval at all. Reads
    // end every 200 ms, so no real interval comes near half the range.
    if (static_cast<int32_t>(elapsed) < 0) return;
    if (elapsed < loadWindow) return;
    const double load = bitCount * 1000000.0 / elapsed * loadFactor;
    lastLoadTime = now;
    bitCount = 0;
    port->setBusLoad(load);
}

void CanReader::noteFailure(const DraveloError& error) {
    const auto now = std::chrono::steady_clock::now();
    if (!failing) {
        failing = true;
        failingSince = now;
        return;
    }
    if (now - failingSince >= kGiveUpAfter)
        throw SourceFailure(failureText(error.message()));
}

wxString CanReader::failureText(const wxString& reason) const {
    return "Error reading CAN port: " + reason;
}
