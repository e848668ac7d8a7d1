// The analyser's figures, ratings and advice.
#include <gtest/gtest.h>

#include <string>

#include "tools/core/BitTiming.h"
#include "tools/core/BusAnalyzer.h"

namespace {

TEST(BusAnalyzerTiming, SampleClockThresholdAndLimits) {
    struct Case {
        int clockMHz, bitsPerSecond;
        double nsPerSample;
        int samplesPerBit, threshold, ackLow, ackHigh;
    };
    const Case cases[] = {
        {40, 1000000, 25.0, 40, 60, 700, 800},
        {25, 1000000, 40.0, 25, 37, 700, 800},
        {25, 20000, 40.0, 1250, 1875, 35000, 40000},
        {40, 20000, 25.0, 2000, 3000, 35000, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clockMHz << " MHz " << c.bitsPerSecond);
        BusAnalyzer a;
        a.setTiming(c.clockMHz, c.bitsPerSecond);
        EXPECT_DOUBLE_EQ(a.nsPerSample, c.nsPerSample);
        EXPECT_EQ(a.samplesPerBit, c.samplesPerBit);
        // A level held exactly the threshold gives no second bit; one tick
        // more gives it.
        BitDecoder decoder;
        BitTiming timing(decoder, a.samplesPerBit);
        timing.advance(c.threshold, 0);
        EXPECT_EQ(decoder.bitCount, 1);
        timing.advance(1, 0);
        EXPECT_EQ(decoder.bitCount, 2);
        // The ACK limits are the class boundaries of both ACK values. With
        // as many delays as ns per tick, the average in ns is the sum.
        const int count = static_cast<int>(a.nsPerSample);
        const struct {
            int ns, delayClass;
        } around[] = {{c.ackLow, 1}, {c.ackLow + 1, 2}, {c.ackHigh, 2}, {c.ackHigh + 1, 3}};
        for (const auto& x : around) {
            a.ackFallingCount = a.ackRisingCount = count;
            a.ackFallingSum = a.ackRisingSum = x.ns;
            DelayRating r[4];
            a.rateAll(r);
            EXPECT_EQ(r[2].delayClass, x.delayClass) << x.ns;
            EXPECT_EQ(r[3].delayClass, x.delayClass) << x.ns;
            EXPECT_EQ(r[2].text, wxString::Format("%d ns", x.ns));
        }
    }
}

TEST(BusAnalyzerTiming, BitsAtAnEdgeAndEveryBitTimeAfterHalfABit) {
    // 40 ticks a bit: a level gives its bit at the edge, then one more each
    // time 60, 100, 140 ... ticks have passed since the edge.
    BitDecoder decoder;
    BitTiming timing(decoder, 40);
    timing.edge(0);          // bit 2
    timing.advance(100, 0);  // 1.5 and 2.5 bit times not passed at 100: only 60 passed
    EXPECT_EQ(decoder.bitCount, 3);
    timing.advance(1, 0);  // 101 > 100
    EXPECT_EQ(decoder.bitCount, 4);
    timing.edge(1);  // the count starts again at the edge
    EXPECT_EQ(decoder.bitCount, 5);
    EXPECT_EQ(timing.elapsed(), 0);
    timing.advance(60, 1);
    EXPECT_EQ(decoder.bitCount, 5);
}

TEST(BusAnalyzerRating, ShowDelayClassBoundariesAt25NsATick) {
    BusAnalyzer a;
    a.setTiming(40, 1000000);
    struct Case {
        int count, sum;
        int delayClass;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "None seen"}, {0, 500, 0, "None seen"},
        {10, 88, 1, "220 ns"},   // exactly the low limit
        {10, 89, 2, "223 ns"},   // 222.5 rounds up
        {10, 160, 2, "400 ns"},  // exactly the high limit
        {25, 401, 3, "401 ns"}, {1, 4, 1, "100 ns"},
    };
    for (const Case& c : cases) {
        const DelayRating r = a.rateDelay(c.count, c.sum, 220, 400);
        EXPECT_EQ(r.delayClass, c.delayClass) << c.count << "/" << c.sum;
        EXPECT_EQ(r.text, c.text) << c.count << "/" << c.sum;
    }
}

TEST(BusAnalyzerAdvice, TextsForClassCombinationsInOrder) {
    struct Case {
        int classes[4];
        int unexpected;
        const char* text;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 0, "Looks good"},
        {{0, 1, 1, 1}, 0, "No falling edges detected.  Check shorted bus.\n"},
        {{2, 1, 1, 1}, 0, "Slow falling edges.  Check cabling.\n"},
        {{3, 1, 1, 1}, 0, "Very slow falling edges.  Check cabling.\n"},
        {{1, 0, 1, 1}, 0, "No rising edges detected.  Check cabling\n"},
        {{1, 2, 1, 1}, 0, "Slow rising edges.  Check termination.\n"},
        {{1, 3, 1, 1}, 0, "Very slow rising edges.  Check termination.\n"},
        {{1, 1, 0, 1}, 0, "No ACK seen.  Are other devices connected?\n"},
        {{1, 1, 2, 1}, 0, "Slow ACK pulse.  Check bus length.\n"},
        {{1, 1, 3, 1}, 0, "Very slow ACK pulse.  Check bus length.\n"},
        {{1, 1, 1, 0}, 0, "No ACK rising edges seen.  Check cabling & termination.\n"},
        {{1, 1, 1, 2}, 0, "Slow ACK rising edge.  Check bus length & termination.\n"},
        {{1, 1, 1, 3}, 0, "Very slow ACK rising edge.  Check bus length & termination.\n"},
        // The ACK rising edge has its say only after a good ACK pulse.
        {{1, 1, 2, 0}, 0, "Slow ACK pulse.  Check bus length.\n"},
        {{1, 1, 2, 3}, 0, "Slow ACK pulse.  Check bus length.\n"},
        {{1, 1, 0, 0}, 0, "No ACK seen.  Are other devices connected?\n"},
        {{1, 1, 3, 2}, 0, "Very slow ACK pulse.  Check bus length.\n"},
        // Several in the table's order, then the unexpected edges.
        {{0, 0, 0, 0},
         0,
         "No falling edges detected.  Check shorted bus.\n"
         "No rising edges detected.  Check cabling\n"
         "No ACK seen.  Are other devices connected?\n"},
        {{3, 2, 1, 3},
         7,
         "Very slow falling edges.  Check cabling.\n"
         "Slow rising edges.  Check termination.\n"
         "Very slow ACK rising edge.  Check bus length & termination.\n"
         "Detected 7 unexpected receive edges.  Check for long stubs."},
        {{1, 1, 1, 1}, 1400, "Detected 1400 unexpected receive edges.  Check for long stubs."},
    };
    for (const Case& c : cases) EXPECT_EQ(BusAnalyzer::advice(c.classes, c.unexpected), c.text);
}

TEST(BusAnalyzerPort, MasksFollowTheCardPort) {
    const struct {
        int port;
        uint16_t tx, rx;
    } cases[] = {
        {0, 0x1000, 0x2000}, {1, 0x4000, 0x8000}, {2, 0x1000, 0x2000}, {3, 0x4000, 0x8000}};
    for (const auto& c : cases) {
        BusAnalyzer a;
        a.fallingSum = a.ackRisingCount = a.unexpectedEdges = 9;
        a.selectPort(c.port);
        EXPECT_EQ(a.txMask, c.tx);
        EXPECT_EQ(a.rxMask, c.rx);
        EXPECT_EQ(a.fallingSum + a.ackRisingCount + a.unexpectedEdges, 0);
    }
}

}  // namespace
