// The card's recording of its own bus lines. The card records what its
// port sends after the capture is armed: the transmit line bit by bit, and
// the receive line as the bus gives it back (each edge after a delay,
// another node's acknowledge, a stub's reflections), or, on a busy bus,
// other nodes' frames that fill the buffer before the test frame goes out.
#include "sim/SimAnalyser.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "card/DriverProtocol.h"
#include "sim/CanBitStream.h"
#include "sim/SignalRecorder.h"
#include "sim/Simulator.h"

namespace {
constexpr uint32_t CAPTURE_ARM = 0;
constexpr uint32_t CAPTURE_STATUS = 2;
constexpr uint32_t CAPTURE_READ = 3;
constexpr uint32_t RESULT_WORDS = 63;

int64_t bitTimeNs(uint32_t rateCode) {
    static const int64_t kBitNs[] = {1000, 1250, 2000, 4000, 8000, 10000, 20000, 50000};
    return rateCode >= 1 && rateCode <= 8 ? kBitNs[rateCode - 1] : 0;
}

// The spans in which bits (starting at offsetNs) are dominant.
std::vector<DominantSpan> dominantSpans(const std::vector<uint8_t>& bits, int64_t bitNs,
                                        int64_t offsetNs) {
    std::vector<DominantSpan> spans;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != 0) continue;
        const int64_t from = offsetNs + static_cast<int64_t>(i) * bitNs;
        if (!spans.empty() && spans.back().to == from)
            spans.back().to += bitNs;
        else
            spans.push_back(DominantSpan{from, from + bitNs});
    }
    return spans;
}

// The receive line following driven spans after the edge delays, with a
// stub's reflection (the line swings back for a moment) after each edge.
void followSpans(const std::vector<DominantSpan>& driven, const SimLineSettings& s,
                 LineActivity& lines) {
    for (const DominantSpan& d : driven) {
        const int64_t fall = d.from + s.fallingNs;
        const int64_t rise = d.to + s.risingNs;
        if (rise > fall) lines.rx.push_back(DominantSpan{fall, rise});
        if (s.stubNs == 0) continue;
        lines.rxReleased.push_back(DominantSpan{fall + s.stubNs, fall + 2 * s.stubNs});
        lines.rx.push_back(DominantSpan{rise + s.stubNs, rise + 2 * s.stubNs});
    }
}

LineActivity ownFrame(const SimPort& port, const SimLineSettings& s, int64_t bitNs, bool ack) {
    const uint32_t flags = port.lastSent[3];
    uint8_t data[8];
    for (int k = 0; k < 8; ++k)
        data[k] = static_cast<uint8_t>(port.lastSent[4 + k / 4] >> (8 * (k % 4)));
    const CanBitStream frame =
        canBitStream(port.lastSent[2], (flags & DRIVER_FLAG_EXTENDED) != 0,
                     (flags & DRIVER_FLAG_REMOTE) != 0, flags & DRIVER_FLAG_LENGTH_MASK, data);
    LineActivity lines;
    lines.tx = dominantSpans(frame.bits, bitNs, 0);
    followSpans(lines.tx, s, lines);
    if (ack) {
        const int64_t slot = static_cast<int64_t>(frame.ackSlot) * bitNs;
        lines.rx.push_back(DominantSpan{slot + s.ackFallingNs, slot + bitNs + s.ackRisingNs});
    }
    lines.endNs = static_cast<int64_t>(frame.bits.size()) * bitNs;
    return lines;
}

// Another node's frames back to back; this port acknowledges each.
LineActivity otherNodesFrames(const SimLineSettings& s, int64_t bitNs) {
    const uint8_t data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    const CanBitStream frame = canBitStream(0x2A5, false, false, 8, data);
    LineActivity lines;
    int64_t offset = 0;
    std::vector<DominantSpan> driven;
    while (lines.rx.size() < SimCapture::BUFFER_WORDS) {
        const int64_t ack = offset + static_cast<int64_t>(frame.ackSlot) * bitNs;
        lines.tx.push_back(DominantSpan{ack, ack + bitNs});
        for (const DominantSpan& span : dominantSpans(frame.bits, bitNs, offset)) {
            lines.rx.push_back(DominantSpan{span.from + s.fallingNs, span.to + s.risingNs});
        }
        lines.rx.push_back(DominantSpan{ack + s.fallingNs, ack + bitNs + s.risingNs});
        offset += static_cast<int64_t>(frame.bits.size()) * bitNs;
    }
    lines.endNs = offset;
    return lines;
}

// The recording is made once the armed port's frame has gone out (or at
// once on a busy bus).
void finishRecording(CommandCall& c) {
    SimCapture& cap = c.card.capture;
    if (!cap.armed) return;
    const SimPort& port = c.card.ports[static_cast<size_t>(cap.armedPort)];
    const SimLineSettings& s = cap.settings[static_cast<size_t>(cap.armedPort)];
    if (!s.busy && !port.hasLastSent) return;
    cap.armed = false;
    const int64_t bitNs = bitTimeNs(port.rateCode);
    if (bitNs == 0) return;
    const int clockMHz = c.card.revision < 2 ? 25 : 40;
    // The setting stands for a node that only acknowledges; the bus may hold
    // others that do it too.
    const bool ack = s.ack || c.sim.busOf(port).hasOtherNode(port);
    const LineActivity lines = s.busy ? otherNodesFrames(s, bitNs) : ownFrame(port, s, bitNs, ack);
    cap.words = recordLines(lines, clockMHz, cap.armedPort, SimCapture::BUFFER_WORDS);
}
}  // namespace

uint32_t busCaptureCommand(CommandCall& c) {
    SimCapture& cap = c.card.capture;
    const int cardPort = c.port.portIndex & 1;
    if (cap.settings[static_cast<size_t>(cardPort)].refuse) return DRIVER_BAD_COMMAND;
    const uint32_t parameter = c.params[0];
    if (parameter == CAPTURE_ARM) {
        cap.armed = true;
        cap.armedPort = cardPort;
        cap.words.clear();
        ++cap.arms;
        // What the port sends from now on is what the capture records.
        c.port.hasLastSent = false;
        return DRIVER_OK;
    }
    if (parameter == CAPTURE_STATUS) {
        finishRecording(c);
        c.result(static_cast<uint32_t>(cap.words.size()));
        return DRIVER_OK;
    }
    if ((parameter & 0xFFFF) != CAPTURE_READ) return DRIVER_BAD_PARAMETER;
    finishRecording(c);
    const size_t offset = parameter >> 16;
    for (uint32_t k = 0; k < RESULT_WORDS && offset + 2 * k < cap.words.size(); ++k) {
        const size_t i = offset + 2 * k;
        const uint32_t low = i + 1 < cap.words.size() ? cap.words[i + 1] : cap.words[i];
        c.result((static_cast<uint32_t>(cap.words[i]) << 16) | low);
    }
    return DRIVER_OK;
}

namespace {
bool parseNumber(const std::string& word, uint32_t& value) {
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

std::string describe(const SimCapture& cap, int cardPort) {
    const SimLineSettings& s = cap.settings[static_cast<size_t>(cardPort)];
    std::ostringstream out;
    out << "ok falling=" << s.fallingNs << " rising=" << s.risingNs
        << " ackfalling=" << s.ackFallingNs << " ackrising=" << s.ackRisingNs << " ack=" << s.ack
        << " stub=" << s.stubNs << " busy=" << s.busy << " refuse=" << s.refuse
        << " arms=" << cap.arms << " words=" << cap.words.size();
    return out.str();
}
}  // namespace

std::string analyserControl(Simulator& sim, const std::vector<std::string>& w) {
    uint32_t n = 0;
    SimPort* port =
        parseNumber(w[1], n) && n <= 0x7FFFFFFF ? sim.port(static_cast<int>(n)) : nullptr;
    if (!port) return "error no port " + w[1];
    SimCapture& cap = sim.cardOf(*port).capture;
    const int cardPort = port->portIndex & 1;
    if (w.size() == 2) return describe(cap, cardPort);
    if (w.size() != 4) return "error wrong number of words for analyser";
    uint32_t value = 0;
    if (!parseNumber(w[3], value)) return "error bad number " + w[3];
    SimLineSettings& s = cap.settings[static_cast<size_t>(cardPort)];
    const std::string& field = w[2];
    if (field == "falling")
        s.fallingNs = value;
    else if (field == "rising")
        s.risingNs = value;
    else if (field == "ackfalling")
        s.ackFallingNs = value;
    else if (field == "ackrising")
        s.ackRisingNs = value;
    else if (field == "ack")
        s.ack = value != 0;
    else if (field == "stub")
        s.stubNs = value;
    else if (field == "busy")
        s.busy = value != 0;
    else if (field == "refuse")
        s.refuse = value != 0;
    else
        return "error no analyser field " + field;
    return "ok";
}
