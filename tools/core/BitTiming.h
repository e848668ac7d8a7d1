#pragma once

#include "tools/core/BitDecoder.h"

// Told of every bit that the bit timing feeds the decoder.
class BitObserver {
public:
    virtual ~BitObserver() = default;
    // startTick: when the bit began, counted as the recording's words count
    // time; stuff: it was taken as a stuff bit; bitCount: the decoder's count
    // after it.
    virtual void bitFed(long startTick, int level, bool stuff, int bitCount) = 0;
};

// Turns the transmit line of a recording into bits: a level gives one bit at
// the edge that starts it and one more each time the time since that edge
// passes 1.5, 2.5, 3.5, ... bit times.
class BitTiming {
public:
    BitTiming(BitDecoder& decoder, int samplesPerBit, long startTick = 0,
              BitObserver* observer = nullptr)
        : decoder_(decoder),
          samplesPerBit_(samplesPerBit),
          threshold_((3 * samplesPerBit) / 2),
          edgeTick_(startTick),
          nowTick_(startTick),
          observer_(observer) {}

    // ticks more of the level held since the last edge; the decoder's first
    // result other than 0, else 0.
    int advance(int ticks, int level);
    // The line changes to level now: the first bit after the edge.
    int edge(int level);

    int elapsed() const { return elapsed_; }

private:
    int feed(int level, long startTick);

    BitDecoder& decoder_;
    int samplesPerBit_;
    int threshold_;
    int elapsed_ = 0;
    int bitsSinceEdge_ = 1;  // the bit at the edge counts
    long edgeTick_;
    long nowTick_;
    BitObserver* observer_;
};
