/*
 * Builds a SignalTrace from the analyser's recording in two passes. The first pass turns the low
 * 12 bits of each sample word into a delay, adds it to a running tick, and records the tx and rx
 * levels at each tick. The second pass runs a BitTiming over the words after the frame start, with
 * BitCollector appending each bit it reports to the trace. The acknowledge slot is then located
 * from the decoded bit numbers.
 */
#include "tools/core/SignalTrace.h"

#include "tools/core/BitTiming.h"
#include "tools/core/BusAnalyzer.h"

namespace {
class BitCollector : public BitObserver {
public:
    explicit BitCollector(SignalTrace& trace) : trace_(trace) {}
    void bitFed(long startTick, int level, bool stuff, int bitCount) override {
        trace_.bits.push_back(SignalTrace::Bit{startTick, level, stuff, bitCount});
    }

private:
    SignalTrace& trace_;
};
}  // namespace

SignalTrace makeSignalTrace(const BusAnalyzer& analyzer) {
    SignalTrace trace;
    trace.nsPerSample = analyzer.nsPerSample;
    std::vector<long> ticks;
    long now = 0;
    for (int i = 0; i < analyzer.sampleCount; ++i) {
        const uint16_t word = analyzer.samples[i];
        // Each later word lies (low 12 bits + 1) ticks after the one before, so a field of 0x00A
        // adds 11; the first word sits at tick 0.
        if (i > 0) now += (word & 0xFFF) + 1;
        ticks.push_back(now);
        trace.changes.push_back(SignalTrace::Change{now, analyzer.level(word, analyzer.txMask),
                                                    analyzer.level(word, analyzer.rxMask)});
    }
    trace.endTick = now;

    const int start = analyzer.findFrameStart();
    if (start < 0) return trace;
    // The same bit timing as the measurement, told to report its bits.
    BitDecoder decoder;
    BitCollector collector(trace);
    // The start-of-frame bit is recorded here as bit 1 at level 0, at the found start tick from
    // which the timing also begins.
    trace.bits.push_back(SignalTrace::Bit{ticks[static_cast<size_t>(start)], 0, false, 1});
    BitTiming timing(decoder, analyzer.samplesPerBit, ticks[static_cast<size_t>(start)],
                     &collector);
    int previousTx = 0;
    int result = 0;
    // Stops at the first nonzero result from advance or edge, or after the last word.
    for (int j = start + 1; j < analyzer.sampleCount && result == 0; ++j) {
        const uint16_t word = analyzer.samples[j];
        result = timing.advance((word & 0xFFF) + 1, previousTx);
        const int tx = analyzer.level(word, analyzer.txMask);
        if (result == 0 && tx != previousTx) result = timing.edge(tx);
        previousTx = tx;
    }
    for (const SignalTrace::Bit& bit : trace.bits) {
        if (bit.stuff) continue;
        if (bit.number == decoder.endBit) trace.ackStartTick = bit.startTick;
        if (bit.number == decoder.endBit + 1) trace.ackEndTick = bit.startTick;
    }
    // When the decoded bits end in the acknowledge slot, its end is taken as samplesPerBit after
    // its start.
    if (trace.ackStartTick >= 0 && trace.ackEndTick < 0)
        trace.ackEndTick = trace.ackStartTick + analyzer.samplesPerBit;
    return trace;
}
