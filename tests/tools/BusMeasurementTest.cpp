// Finding the test frame in recordings made by hand and measuring them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/AnalyzerRecording.h"
#include "tools/core/BusAnalyzer.h"

namespace {

// An analyser at 40 MHz and 1,000,000 bit/s (40 ticks a bit) whose
// diagnostic lines are kept.
class Measurement : public testing::Test {
protected:
    void SetUp() override {
        analyzer.setTiming(40, 1000000);
        analyzer.selectPort(0);
        out = open_memstream(&buffer, &size);
        analyzer.diagnostics = out;
    }
    void TearDown() override {
        std::fclose(out);
        std::free(buffer);
    }
    void load(const std::vector<uint16_t>& words) {
        analyzer.sampleCount = 0;
        for (uint16_t w : words)
            if (analyzer.sampleCount < BusAnalyzer::MAX_SAMPLES)
                analyzer.samples[analyzer.sampleCount++] = w;
    }
    std::string diagnostics() {
        std::fflush(out);
        return std::string(buffer, size);
    }
    void expectCounts(int falling, int fallingSum, int rising, int risingSum, int ackFalling,
                      int ackFallingSum, int ackRising, int ackRisingSum, int unexpected) {
        EXPECT_EQ(analyzer.fallingCount, falling);
        EXPECT_EQ(analyzer.fallingSum, fallingSum);
        EXPECT_EQ(analyzer.risingCount, rising);
        EXPECT_EQ(analyzer.risingSum, risingSum);
        EXPECT_EQ(analyzer.ackFallingCount, ackFalling);
        EXPECT_EQ(analyzer.ackFallingSum, ackFallingSum);
        EXPECT_EQ(analyzer.ackRisingCount, ackRising);
        EXPECT_EQ(analyzer.ackRisingSum, ackRisingSum);
        EXPECT_EQ(analyzer.unexpectedEdges, unexpected);
    }

    BusAnalyzer analyzer;
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = nullptr;
};

TEST_F(Measurement, AHealthyTestFrameGivesEveryDelay) {
    // 7 falling transmit edges (start of frame and after each stuff bit), 7
    // rising (the stuff bits and the CRC delimiter), then the acknowledge.
    load(wordsOf(testFrameLines(40, 6, 7, 12, 10)));
    EXPECT_EQ(analyzer.findFrameStart(), 0);
    analyzer.decodeCapture();
    expectCounts(7, 42, 7, 49, 1, 12, 1, 10, 0);
    EXPECT_EQ(diagnostics(), "");
}

TEST_F(Measurement, ThePortChoosesTheLines) {
    const std::vector<uint16_t> port1 = wordsOf(testFrameLines(40, 6, 7, 12, 10), 0x4000, 0x8000);
    load(port1);
    analyzer.decodeCapture();  // port 0's lines stay recessive
    expectCounts(0, 0, 0, 0, 0, 0, 0, 0, 0);
    analyzer.selectPort(3);
    analyzer.decodeCapture();
    expectCounts(7, 42, 7, 49, 1, 12, 1, 10, 0);
}

TEST_F(Measurement, AStartThatDoesNotDecodeIsPassedOver) {
    // A one-bit pulse, ten idle bits, then the test frame.
    LineSpans lines = testFrameLines(40, 6, 7, 12, 10, std::string(40, '1') + kTestFrameBits);
    lines.tx.insert(lines.tx.begin(), TickSpan{0, 40});
    lines.rx.insert(lines.rx.begin(), TickSpan{6, 47});
    const std::vector<uint16_t> words = wordsOf(lines);
    load(words);
    const int start = analyzer.findFrameStart();
    ASSERT_GT(start, 0);
    EXPECT_FALSE(analyzer.decodesFrameAt(0));
    EXPECT_EQ(analyzer.level(words[static_cast<size_t>(start - 1)], 0x1000), 1);
    analyzer.decodeCapture();
    expectCounts(7, 42, 7, 49, 1, 12, 1, 10, 0);
}

TEST_F(Measurement, NoDecodableStartAddsNothing) {
    const std::vector<std::string> recordings = {
        std::string(60, '1'),               // transmit line never falls
        "0" + std::string(60, '1'),         // a lone dominant bit
        "00000000" + std::string(60, '1'),  // six equal bits
        "01" + kTestFrameBits.substr(2),    // a frame with a broken CRC
        kTestFrameBits.substr(0, 30) + "1" + kTestFrameBits.substr(31),
    };
    for (const std::string& bits : recordings) {
        load(wordsOf(testFrameLines(40, 6, 7, 12, 10, bits)));
        EXPECT_EQ(analyzer.findFrameStart(), -1) << bits;
        analyzer.decodeCapture();
        expectCounts(0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
}

TEST_F(Measurement, ExtraReceiveEdgesAreCountedAndReported) {
    LineSpans lines = testFrameLines(40, 6, 7, 12, 10);
    lines.rxReleased.push_back({300, 305});  // a reflection in frame bit 6
    const std::vector<uint16_t> words = wordsOf(lines);
    load(words);
    analyzer.decodeCapture();
    expectCounts(7, 42, 7, 49, 1, 12, 1, 10, 2);
    // The rise at 300 ticks: 60 since the edge at 240 that began bit 6; the
    // fall at 305: past one and a half bits, so bit 7 has been counted.
    size_t j = 0;
    for (long tick = 0; j < words.size(); ++j) {
        if (j > 0) tick += (words[j] & 0xFFF) + 1;
        if (tick == 300) break;
    }
    ASSERT_LT(j, words.size());
    std::string dump;
    const int last = static_cast<int>(words.size()) - 1;
    for (int k = std::max(0, static_cast<int>(j) - 8); k <= std::min(last, static_cast<int>(j) + 6);
         ++k)
        dump += wxString::Format("0x%04x ", words[static_cast<size_t>(k)]).ToStdString();
    const std::string text = diagnostics();
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "Bad rx msg at bit number 6\n" + dump + "\n");
    EXPECT_NE(text.find("Bad rx msg at bit number 7\n"), std::string::npos);
}

TEST_F(Measurement, AReceiveEdgeAgainstTheTransmitLineStillCounts) {
    // The receive line lets go before the stuff bit at 200 and falls again
    // after it, against the transmit line; then it misses the fall at 240
    // and only rises after the stuff bit at 440.
    LineSpans lines = testFrameLines(40, 6, 7, 12, 10);
    lines.rx[0] = {6, 190};
    lines.rx[1] = {203, 447};
    load(wordsOf(lines));
    analyzer.decodeCapture();
    // Falling: 6 ticks after the start of frame and 5 later falls, and 3
    // ticks after the stuff bit's rise; rising: 7 ticks after 6 rises.
    expectCounts(7, 6 * 6 + 3, 6, 6 * 7, 1, 12, 1, 10, 2);
    const std::string text = diagnostics();
    const size_t bad = text.find("Bad rx msg at bit number 5\n");
    const size_t here = text.find("here\n");
    const size_t missing = text.find("Missing Rx edge on previous transmit edge\n");
    EXPECT_NE(bad, std::string::npos);
    EXPECT_LT(bad, here);
    EXPECT_LT(here, missing);
    EXPECT_NE(missing, std::string::npos);
}

TEST_F(Measurement, ARecordingEndingAtTheAckDelimiterStillDecodes) {
    LineSpans lines = testFrameLines(40, 6, 7, 12, 10);
    lines.endTick = 42 * 40 + 10;  // the last word is the acknowledge's release
    load(wordsOf(lines));
    EXPECT_EQ(analyzer.findFrameStart(), 0);
    analyzer.decodeCapture();
    expectCounts(7, 42, 7, 49, 1, 12, 1, 10, 0);
}

TEST_F(Measurement, SlowBitRatesUseWordsOfNoChange) {
    // 20,000 bit/s at 25 MHz: 1250 ticks a bit, five bits are 6250 ticks,
    // more than one word can count.
    analyzer.setTiming(25, 20000);
    const std::vector<uint16_t> words = wordsOf(testFrameLines(1250, 5, 4, 900, 300));
    load(words);
    EXPECT_GT(words.size(), 30u);
    analyzer.decodeCapture();
    expectCounts(7, 35, 7, 28, 1, 900, 1, 300, 0);
    DelayRating r[4];
    analyzer.rateAll(r);
    EXPECT_EQ(r[2].text, "36000 ns");  // 900 ticks of 40 ns: between 35000 and 40000
    EXPECT_EQ(r[2].delayClass, 2);
}

TEST_F(Measurement, NoAcknowledge) {
    load(wordsOf(testFrameLines(40, 6, 7, -1, 0)));
    analyzer.decodeCapture();
    expectCounts(7, 42, 7, 49, 0, 0, 0, 0, 0);
}

TEST_F(Measurement, OtherNodesTraffic) {
    load(wordsOf(testFrameLines(40, 6, 7, -1, 0)));
    EXPECT_FALSE(analyzer.otherNodeTransmitted());  // our own frame alone
    load(wordsOf(testFrameLines(40, 6, 7, 12, 10)));
    EXPECT_TRUE(analyzer.otherNodeTransmitted());  // the acknowledge is another node's
    LineSpans other;                               // the receive line alone goes dominant
    other.rx = spansOf("0001010001111", 40);
    other.endTick = 600;
    load(wordsOf(other));
    EXPECT_TRUE(analyzer.otherNodeTransmitted());
}

}  // namespace
