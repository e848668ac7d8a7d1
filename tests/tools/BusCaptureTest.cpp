// The recording's conversation with the card, over a driver of the test's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "card/CanIntf.h"
#include "card/CanIntfGeneric.h"
#include "tests/tools/AnalyzerRecording.h"
#include "tools/core/BusAnalyzer.h"

namespace {

// A card whose capture holds the given sample words and whose status polls
// answer from a list (its last entry repeating).
class FakeCaptureCard : public CanIntfGeneric {
public:
    // Records the parameter of every capture command (opcode 0xC) in order, the six words of the
    // last frame written, and whether an open (opcode 1) came before the arm (parameter 0).
    struct Log {
        std::vector<uint32_t> captureParameters;
        std::vector<uint32_t> sentFrame;
        bool openedBeforeArm = false;
    };
    // With endless set, every page is a full 63 result words, padded past the stored words.
    FakeCaptureCard(std::vector<uint16_t> words, std::vector<uint32_t> statuses, Log& log,
                    bool endless = false)
        : words_(std::move(words)), statuses_(std::move(statuses)), log_(log), endless_(endless) {}

    void open(int) override {}
    void close() override {}
    // The opcode is the high half of b[0]; anything but 0xC answers with an empty reply. For 0xC,
    // parameter 2 is a status poll answered in one word, and a low half of 3 reads a page starting
    // at the sample offset held in the high half; b[0] returns the number of result words.
    int command(uint32_t* b) override {
        const uint32_t opcode = b[0] >> 16;
        if (opcode == 1) opened_ = true;
        if (opcode != 0xC) {
            b[0] = 0;
            return 0;
        }
        const uint32_t p = b[1];
        log_.captureParameters.push_back(p);
        if (p == 0) log_.openedBeforeArm = opened_;
        if (p == 2) {
            // Polls walk the status list and then keep repeating its last entry.
            const size_t i = std::min(polls_++, statuses_.size() - 1);
            b[1] = statuses_[i];
            b[0] = 1;
        } else if ((p & 0xFFFF) == 3) {
            const size_t offset = p >> 16;
            uint32_t k = 0;
            // Each result word packs two samples, high half first, so a page holds up to 126: at
            // offset 378 of 400 words, k runs 0 to 10, giving 11 result words, and at offset 400
            // the page is empty, which ends the reading.
            for (; k < 63 && (endless_ || offset + 2 * k < words_.size()); ++k) {
                const size_t i = offset + 2 * k;
                const uint32_t high = i < words_.size() ? words_[i] : 0x1234;
                const uint32_t low = i + 1 < words_.size() ? words_[i + 1] : 0x1234;
                b[1 + k] = (high << 16) | low;
            }
            b[0] = k;
        } else {
            b[0] = 0;
        }
        return 0;
    }
    int readFrame(uint32_t*) override { return 0; }
    int writeFrame(uint32_t* b) override {
        log_.sentFrame.assign(b, b + 6);
        return 0;
    }

private:
    std::vector<uint16_t> words_;
    std::vector<uint32_t> statuses_;
    Log& log_;
    bool endless_;
    // Counts status polls across the whole capture.
    size_t polls_ = 0;
    bool opened_ = false;
};

// Wraps the fake card as port 0, opens it and returns capture's result, 0 for a usable recording
// and 1 for a busy bus in these tests.
int captureFrom(BusAnalyzer& a, std::vector<uint16_t> words, std::vector<uint32_t> statuses,
                FakeCaptureCard::Log& log, bool endless = false) {
    CanIntf intf(
        0, std::make_unique<FakeCaptureCard>(std::move(words), std::move(statuses), log, endless));
    intf.open();
    return a.capture(intf);
}

// With statuses 3, 7, 7, 9 polling stops once two successive polls agree, so three polls are made
// and 9 is never read.
TEST(BusCapture, ArmSendPollUntilStillThenReadPages) {
    std::vector<uint16_t> words;
    for (int i = 0; i < 400; ++i) words.push_back(static_cast<uint16_t>(0xF000 | i));
    BusAnalyzer a;
    a.setTiming(40, 1000000);
    FakeCaptureCard::Log log;
    EXPECT_EQ(captureFrom(a, words, {3, 7, 7, 9}, log), 0);
    // Arm; the status until two polls agree; pages of 126 words from
    // offsets 0, 126, 252, 378, and the empty one at 400.
    const std::vector<uint32_t> expected = {
        0, 2, 2, 2, 3, (126 << 16) | 3, (252 << 16) | 3, (378 << 16) | 3, (400 << 16) | 3};
    EXPECT_EQ(log.captureParameters, expected);
    EXPECT_TRUE(log.openedBeforeArm);
    // The test frame: a 100 ms wait, identifier 0, a data frame of length 0.
    EXPECT_EQ(log.sentFrame, (std::vector<uint32_t>{100, 0, 0, 0, 0, 0}));
    // Only the first 256 words are kept, high half of each result word first.
    ASSERT_EQ(a.sampleCount, 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(a.samples[i], 0xF000 | i) << i;
}

// A status that rises on every poll never settles, so polling stops after its twentieth try.
TEST(BusCapture, StatusPollsEndAfterTwenty) {
    std::vector<uint32_t> rising;
    for (uint32_t s = 0; s < 40; ++s) rising.push_back(s);
    BusAnalyzer a;
    FakeCaptureCard::Log log;
    captureFrom(a, {}, rising, log);
    EXPECT_EQ(std::count(log.captureParameters.begin(), log.captureParameters.end(), 2u), 20);
    EXPECT_EQ(a.sampleCount, 0);
}

// An endless card never sends an empty page; capture keeps the first 256 samples yet must stop
// asking before the 16-bit offset field overflows.
TEST(BusCapture, ACardThatNeverStopsSendingWordsIsLeftAtTheLastOffset) {
    BusAnalyzer a;
    FakeCaptureCard::Log log;
    captureFrom(a, {0xF000, 0xF001}, {1}, log, true);
    EXPECT_EQ(a.sampleCount, 256);
    EXPECT_EQ(a.samples[0], 0xF000);
    // The offset goes in 16 bits of the parameter: the last page asked for
    // starts below 65536.
    EXPECT_LT(log.captureParameters.back() >> 16, 0x10000u);
    EXPECT_GT(log.captureParameters.size(), 500u);
}

// A silent bus and an empty recording both give no words and pass; other traffic without the test
// frame is a busy bus even when our transmit line acknowledges it.
TEST(BusCapture, OnlyARecordingOfOtherNodesTrafficWithoutTheTestFrameIsABusyBus) {
    LineSpans other;
    other.rx = spansOf("0001010001111000110101", 40);
    other.endTick = 1000;
    LineSpans ackOfOthers = other;  // we acknowledge their frame
    ackOfOthers.tx.push_back({400, 440});
    const struct {
        const char* what;
        std::vector<uint16_t> words;
        int result;
    } cases[] = {
        {"the test frame with its acknowledge", wordsOf(testFrameLines(40, 6, 7, 12, 10)), 0},
        {"nothing recorded", {}, 0},
        {"a silent bus", wordsOf(testFrameLines(40, 6, 7, -1, 0, std::string(60, '1'))), 0},
        {"another node's frame", wordsOf(other), 1},
        {"another node's frame that we acknowledge", wordsOf(ackOfOthers), 1},
    };
    for (const auto& c : cases) {
        BusAnalyzer a;
        a.setTiming(40, 1000000);
        FakeCaptureCard::Log log;
        std::vector<uint16_t> words = c.words;
        // The fake packs two samples a result word, so an odd list gets a closing word that keeps
        // the last levels with a tick field of 0.
        if (words.size() % 2) words.push_back(words.back() & 0xF000);
        EXPECT_EQ(captureFrom(a, words, {1}, log), c.result) << c.what;
    }
}

}  // namespace
