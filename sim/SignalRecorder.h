#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A stretch of time, in ns from the start of the recording, in which a line
// is driven dominant.
struct DominantSpan {
    int64_t from;
    int64_t to;
};

// What the card's capture hardware sees of one port's lines.
struct LineActivity {
    std::vector<DominantSpan> tx;
    std::vector<DominantSpan> rx;
    std::vector<DominantSpan> rxReleased;  // the receive line pulled back recessive
    int64_t endNs = 0;                     // the recording goes on until here
};

// The sample words of a recording at clockMHz (25 or 40): one word per
// change of the lines as the sample clock sees them, starting at the first
// change, with words of no change where 4096 ticks pass without one, and an
// even number of words at most limit. The card's other port stays recessive.
std::vector<uint16_t> recordLines(const LineActivity& lines, int clockMHz, int cardPort,
                                  size_t limit);
