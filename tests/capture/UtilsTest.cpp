/*
 * Checks four helpers. roundToInt rounds halves away from zero and clamps to the int range, with
 * NaN giving the lowest value. bitMaskText writes bit seven first and shows an x for each bit
 * outside the mask. getU16 and getU32 read little-endian without sign extension. nowMicroseconds
 * counts microseconds from the 1601 epoch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "capture/Utils.h"

namespace {

TEST(Utils, RoundToIntRoundsHalfAwayFromZeroAndSaturates) {
    const struct {
        double in;
        int out;
    } cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {-0.4, 0},
        {3.0e9, 2147483647},
        {-3.0e9, -2147483647 - 1},
        {2147483646.6, 2147483647},
        {-2147483647.6, -2147483647 - 1},
        {std::nan(""), -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
}

TEST(Utils, BitMaskTextShowsMaskedBitsFromBitSeven) {
    EXPECT_STREQ(bitMaskText(0xA5, 0xF0), "1010xxxx");
    EXPECT_STREQ(bitMaskText(0xA5, 0x00), "xxxxxxxx");
    EXPECT_STREQ(bitMaskText(0x81, 0xFF), "10000001");
    EXPECT_STREQ(bitMaskText(0x01, 0x03), "xxxxxx01");
}

TEST(Utils, LittleEndianReads) {
    const uint8_t b16[] = {0x34, 0x12};
    const uint8_t b32[] = {0x78, 0x56, 0x34, 0x12};
    // Bytes with the top bit set show that the reads extend no sign, and getU16 reads only the
    // first two bytes.
    const uint8_t high[] = {0xFF, 0xFE, 0xFD, 0xFC};
    EXPECT_EQ(getU16(b16), 0x1234);
    EXPECT_EQ(getU32(b32), 0x12345678u);
    EXPECT_EQ(getU16(high), 0xFEFF);
    EXPECT_EQ(getU32(high), 0xFCFDFEFFu);
}

TEST(Utils, NowMicrosecondsCountsFrom1601) {
    // The count of microseconds between the 1601 and 1970 epochs turns time() into the expected
    // value; the five-second margin allows for the clock ticking between the two reads.
    const uint64_t unixEpochIn1601 = 11644473600000000ULL;
    const uint64_t now = nowMicroseconds();
    const uint64_t expected = unixEpochIn1601 + static_cast<uint64_t>(std::time(nullptr)) * 1000000ULL;
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(expected), 5e6);
}

}  // namespace
