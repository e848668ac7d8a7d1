/*
 * Turns line activity into the card's sample words. Each span edge is rounded up to a sample tick,
 * and the distinct ticks are visited in order. At each tick the levels of both lines are worked
 * out from the spans, and a word is emitted only when they differ from the last. A word holds the
 * recorded port's tx and rx bits at 12+2·port and 13+2·port, the other port's pair set recessive,
 * and the ticks since the previous word minus one in its low 12 bits.
 */
#include "sim/SignalRecorder.h"

#include <algorithm>

namespace {
constexpr int64_t MAX_GAP_TICKS = 4096;

bool within(const std::vector<DominantSpan>& spans, int64_t t) {
    for (const DominantSpan& s : spans)
        if (t >= s.from && t < s.to) return true;
    return false;
}

struct Levels {
    int tx = 1;
    int rx = 1;
    bool operator!=(const Levels& o) const { return tx != o.tx || rx != o.rx; }
};

uint16_t word(const Levels& levels, int cardPort, int64_t gapTicks) {
    const int shift = 12 + 2 * cardPort;
    const uint16_t other = cardPort == 0 ? 0xC000 : 0x3000;  // recessive
    return static_cast<uint16_t>(other | (levels.tx << shift) | (levels.rx << (shift + 1)) |
                                 ((gapTicks - 1) & 0xFFF));
}
}  // namespace

std::vector<uint16_t> recordLines(const LineActivity& lines, int clockMHz, int cardPort,
                                  size_t limit) {
    // At 25 MHz this gives 40 ns per tick; at 40 MHz it gives 25.
    const int64_t nsPerTick = 1000 / clockMHz;
    // A change is seen at the first sample instant at or after it.
    auto tickOf = [nsPerTick](int64_t ns) { return (ns + nsPerTick - 1) / nsPerTick; };
    std::vector<int64_t> ticks;
    for (const auto* spans : {&lines.tx, &lines.rx, &lines.rxReleased})
        for (const DominantSpan& s : *spans) {
            ticks.push_back(tickOf(s.from));
            ticks.push_back(tickOf(s.to));
        }
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());

    std::vector<uint16_t> words;
    Levels previous;
    int64_t lastTick = -1;
    auto emit = [&](const Levels& levels, int64_t tick) {
        if (lastTick < 0) {
            words.push_back(word(levels, cardPort, 1));  // the trigger
        } else {
            // 12 bits hold gaps of at most 4096, so a longer gap gets filler words carrying the
            // previous levels: a gap of 5000 gives a word of 4096 and one of 904.
            for (; tick - lastTick > MAX_GAP_TICKS; lastTick += MAX_GAP_TICKS)
                words.push_back(word(previous, cardPort, MAX_GAP_TICKS));
            words.push_back(word(levels, cardPort, tick - lastTick));
        }
        lastTick = tick;
        previous = levels;
    };
    for (int64_t tick : ticks) {
        const int64_t t = tick * nsPerTick;
        Levels now;
        now.tx = within(lines.tx, t) ? 0 : 1;
        // The receive line counts as dominant only where it is driven and not pulled back
        // recessive by a reflection.
        now.rx = within(lines.rx, t) && !within(lines.rxReleased, t) ? 0 : 1;
        if (now != previous) emit(now, tick);
    }
    if (lastTick >= 0 && tickOf(lines.endNs) > lastTick) emit(previous, tickOf(lines.endNs));
    if (words.size() % 2 != 0) words.push_back(word(previous, cardPort, 1));
    // Cutting to the limit keeps the count even: a limit of 7 keeps 6 words.
    if (words.size() > limit) words.resize(limit & ~static_cast<size_t>(1));
    return words;
}
