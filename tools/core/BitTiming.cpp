/*
 * Paces the decoder from line levels and edges, and tells an optional observer of each bit with
 * its start tick and whether it was a stuff bit.
 */
#include "tools/core/BitTiming.h"

int BitTiming::feed(int level, long startTick) {
    const int before = decoder_.bitCount;
    const int result = decoder_.addBit(level);
    if (observer_)
        observer_->bitFed(startTick, level, result == 0 && decoder_.bitCount == before,
                          decoder_.bitCount);
    return result;
}

int BitTiming::advance(int ticks, int level) {
    elapsed_ += ticks;
    nowTick_ += ticks;
    // Without a bit length there is no bit to count (and no end to the loop).
    if (samplesPerBit_ <= 0) return 0;
    // With 10 samples per bit (threshold 15), an elapsed time of 27 gives bits at 1.5 and 2.5 bit
    // times and leaves 7.
    while (elapsed_ > threshold_) {
        elapsed_ -= samplesPerBit_;
        const int result =
            feed(level, edgeTick_ + static_cast<long>(bitsSinceEdge_) * samplesPerBit_);
        ++bitsSinceEdge_;
        if (result != 0) return result;
    }
    return 0;
}

int BitTiming::edge(int level) {
    elapsed_ = 0;
    edgeTick_ = nowTick_;
    bitsSinceEdge_ = 1;
    return feed(level, nowTick_);
}
