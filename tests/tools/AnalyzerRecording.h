#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sample words made by hand for the analyser's tests: lines given as
// dominant spans in ticks, one word per tick at which the levels change.

// The test frame (identifier 0, length 0) on the transmit line: 34 dominant
// bits with a stuff bit after every fifth, the CRC delimiter, the
// acknowledge slot (index 41), its delimiter, end of frame, intermission.
inline const std::string kTestFrameBits =
    "000001000001000001000001000001000001"
    "0000"
    "1"
    "1"
    "1"
    "1111111"
    "111";
constexpr int kAckSlotIndex = 41;

struct TickSpan {
    long from;
    long to;  // exclusive
};

struct LineSpans {
    std::vector<TickSpan> tx;
    std::vector<TickSpan> rx;
    std::vector<TickSpan> rxReleased;  // receive line pulled back recessive
    long endTick = 0;
};

// Dominant spans of a bit string at samplesPerBit ticks a bit.
inline std::vector<TickSpan> spansOf(const std::string& bits, int samplesPerBit) {
    std::vector<TickSpan> spans;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != '0') continue;
        const long from = static_cast<long>(i) * samplesPerBit;
        if (!spans.empty() && spans.back().to == from)
            spans.back().to += samplesPerBit;
        else
            spans.push_back({from, from + samplesPerBit});
    }
    return spans;
}

// The test frame with the receive line following each edge after fall /
// rise ticks, and an acknowledge from ackFall ticks into the slot to ackRise
// ticks into the delimiter (ackFall < 0: no acknowledge).
inline LineSpans testFrameLines(int samplesPerBit, int fall, int rise, int ackFall, int ackRise,
                                const std::string& bits = kTestFrameBits) {
    LineSpans lines;
    lines.tx = spansOf(bits, samplesPerBit);
    for (const TickSpan& s : lines.tx) lines.rx.push_back({s.from + fall, s.to + rise});
    if (ackFall >= 0) {
        // The bits end as the test frame does, whatever comes before it.
        const long slotIndex =
            static_cast<long>(bits.size() - kTestFrameBits.size()) + kAckSlotIndex;
        const long slot = slotIndex * samplesPerBit;
        lines.rx.push_back({slot + ackFall, slot + samplesPerBit + ackRise});
    }
    lines.endTick = static_cast<long>(bits.size()) * samplesPerBit;
    return lines;
}

inline bool inSpans(const std::vector<TickSpan>& spans, long t) {
    for (const TickSpan& s : spans)
        if (t >= s.from && t < s.to) return true;
    return false;
}

// The words: the first at the first change (its tick count field 0), one per
// later change, words of no change where more than 4096 ticks pass.
inline std::vector<uint16_t> wordsOf(const LineSpans& lines, uint16_t txMask = 0x1000,
                                     uint16_t rxMask = 0x2000) {
    std::vector<uint16_t> words;
    const uint16_t others = static_cast<uint16_t>(0xF000 & ~(txMask | rxMask));
    int tx = 1, rx = 1;
    long last = -1;
    auto word = [&](int t, int r, long gap) {
        return static_cast<uint16_t>(others | (t ? txMask : 0) | (r ? rxMask : 0) |
                                     ((gap - 1) & 0xFFF));
    };
    for (long t = 0; t <= lines.endTick; ++t) {
        const int txNow = inSpans(lines.tx, t) ? 0 : 1;
        const int rxNow = inSpans(lines.rx, t) && !inSpans(lines.rxReleased, t) ? 0 : 1;
        const bool end = t == lines.endTick && last >= 0;
        if (txNow == tx && rxNow == rx && !end) continue;
        if (last < 0) {
            words.push_back(word(txNow, rxNow, 1));
        } else {
            for (; t - last > 4096; last += 4096) words.push_back(word(tx, rx, 4096));
            words.push_back(word(txNow, rxNow, t - last));
        }
        last = t;
        tx = txNow;
        rx = rxNow;
    }
    return words;
}
