// The frame decoder and the CRC against frames written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/AnalyzerRecording.h"
#include "tools/core/BitDecoder.h"
#include "tools/core/CanCrc15.h"

namespace {

TEST(CanCrc15, KnownFrames) {
    // Expected values by polynomial long division of the frame bits (start
    // of frame to the end of the data) times x^15 by 0xC599, done apart from
    // this code.
    const uint8_t bytes2[] = {0xAB, 0xCD};
    const uint8_t bytes8[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t other[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(canCrc15(0, 0, nullptr), 0);
    EXPECT_EQ(canCrc15(0x123, 2, bytes2), 0x7F3C);
    EXPECT_EQ(canCrc15(0x7FF, 8, bytes8), 0x4AE2);
    EXPECT_EQ(canCrc15(0x2A5, 8, other), 0x6BCD);
    // Only the low 11 bits of the identifier count.
    EXPECT_EQ(canCrc15(0x123 | 0x800, 2, bytes2), 0x7F3C);
}

TEST(CanCrc15, UpdateTakesOneToSixteenBits) {
    // One 1 bit into a zero CRC: next = 1, so the generator itself.
    EXPECT_EQ(crc15Update(0, 1, 1), 0x4599);
    // Bits are taken most significant first: 0b10 is a 1 then a 0.
    EXPECT_EQ(crc15Update(0, 2, 2), crc15Update(crc15Update(0, 1, 1), 0, 1));
    EXPECT_EQ(crc15Update(0x1234, 0xFFFF, 0), 0x1234);
    EXPECT_EQ(crc15Update(0x1234, 0xFFFF, 17), 0x1234);
    EXPECT_EQ(crc15Update(0x1234, 0xABCD, 16), crc15Update(crc15Update(0x1234, 0xAB, 8), 0xCD, 8));
}

// Feeds bits after the start-of-frame bit; returns the index of the first
// result other than 0 (or -1) and the result.
struct FeedResult {
    int index = -1;
    int result = 0;
};
FeedResult feed(BitDecoder& decoder, const std::string& bits, std::vector<int>* counts = nullptr) {
    for (size_t i = 0; i < bits.size(); ++i) {
        const int result = decoder.addBit(bits[i] - '0');
        if (counts) counts->push_back(decoder.bitCount);
        if (result != 0) return {static_cast<int>(i), result};
    }
    return {};
}

TEST(BitDecoder, TheTestFrameDecodesCompleteAtBit42) {
    BitDecoder decoder;
    std::vector<int> counts;  // bit count after each stuffed bit, index 0 = start of frame
    counts.push_back(1);
    const FeedResult r = feed(decoder, kTestFrameBits.substr(1), &counts);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(decoder.bitCount, 42);
    EXPECT_EQ(decoder.identifier, 0);
    EXPECT_EQ(decoder.dlc, 0);
    EXPECT_EQ(decoder.receivedCrc, 0);
    EXPECT_EQ(decoder.crcChecked, 1);
    EXPECT_EQ(decoder.endBit, 36);
    // 40 stuffed bits up to the CRC's end (6 of them stuff bits): the CRC
    // delimiter is frame bit 35, the acknowledge slot 36, its delimiter 37.
    EXPECT_EQ(counts[39], 34);
    EXPECT_EQ(counts[40], 35);
    EXPECT_EQ(counts[kAckSlotIndex], 36);
    EXPECT_EQ(counts[kAckSlotIndex + 1], 37);
    EXPECT_EQ(r.index + 1, kAckSlotIndex + 1 + 5);  // end of frame bit 5 is bit 42
}

TEST(BitDecoder, ReadsIdentifierLengthDataAndChecksTheCrc) {
    // Identifier 0x123, length 2, bytes AB CD, CRC 0x7F3C:
    // 0 00100100011 000 0010 10101011 11001101 111111100111100, stuffed by
    // hand: a 1 after the five 0s that run from the reserved bit into the
    // length (index 17), a 0 after five 1s of the CRC (index 40).
    const std::string frame =
        "00010010001100000"
        "1"
        "1010101011110011011111"
        "0"
        "11100111100"
        "111"
        "1111111";
    BitDecoder decoder;
    const FeedResult r = feed(decoder, frame.substr(1));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(decoder.identifier, 0x123);
    EXPECT_EQ(decoder.dlc, 2);
    EXPECT_EQ(decoder.data[0], 0xAB);
    EXPECT_EQ(decoder.data[1], 0xCD);
    EXPECT_EQ(decoder.receivedCrc, 0x7F3C);
    EXPECT_EQ(decoder.endBit, 52);
    EXPECT_EQ(decoder.bitCount, 58);

    std::string bad = frame;
    bad[51] = '1';  // the CRC's last bit
    BitDecoder second;
    const FeedResult r2 = feed(second, bad.substr(1));
    EXPECT_EQ(r2.result, -1);
    EXPECT_EQ(second.bitCount, 50);  // the CRC's last bit, 2 x 8 + 34
}

TEST(BitDecoder, StuffBits) {
    struct Case {
        const char* bits;  // after the start-of-frame bit
        int firstResultIndex;
        int result;
        int bitCount;  // after the bits fed
    };
    const Case cases[] = {
        // Start of frame and four 0s make five; the 1 is a stuff bit, not counted.
        {"00001", -1, 0, 5},
        // A sixth 0 is dropped as the stuff bit, and the bit after it is an
        // error whatever its level.
        {"00000", -1, 0, 5},
        {"000001", 5, -1, 5},
        {"000000", 5, -1, 5},
        // The stuff bit starts the next run: it and four 1s make five, so the
        // bit after them is a stuff bit again.
        {"000011111"
         "0",
         -1, 0, 9},
        // Four 0s after a stuff 1 are no run of five: the 1 after them counts.
        {"00001"
         "0000"
         "1",
         -1, 0, 10},
        {"000"
         "1"
         "0000"
         "1",
         -1, 0, 10},
    };
    for (const Case& c : cases) {
        BitDecoder decoder;
        const FeedResult r = feed(decoder, c.bits);
        EXPECT_EQ(r.index, c.firstResultIndex) << c.bits;
        EXPECT_EQ(r.result, c.result) << c.bits;
        if (r.result == 0) {
            EXPECT_EQ(decoder.bitCount, c.bitCount) << c.bits;
        }
    }
}

TEST(BitDecoder, LongFramesOfOtherShapesNeverOverflow) {
    // A remote-request bit among the seven bits after the identifier makes
    // dlc 85 and puts the CRC far away: the register runs on through
    // hundreds of bits (a sanitizer run would catch a signed shift overflow).
    BitDecoder decoder;
    std::string bits =
        "01010101010"
        "1010101";
    for (int i = 0; i < 200; ++i) bits += "10";
    const FeedResult r = feed(decoder, bits);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(decoder.identifier, 0x2AA);
    EXPECT_EQ(decoder.dlc, 85);
    EXPECT_EQ(decoder.endBit, 85 * 8 + 36);
    EXPECT_EQ(decoder.bitCount, 1 + 11 + 7 + 400);
}

}  // namespace
