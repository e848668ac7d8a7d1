// CRC-32 known answers (the check value of the IEEE 802.3 CRC is that of
// "123456789") and continuation.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "card/Crc32.h"
#include "tests/support/FirmwareFiles.h"

namespace {

// Runs the CRC over the text's bytes, without the terminating null, starting from 0.
uint32_t crcOf(const char* text) {
    return crc32(reinterpret_cast<const uint8_t*>(text), static_cast<unsigned>(std::strlen(text)),
                 0);
}

TEST(Crc32, KnownAnswers) {
    const struct {
        const char* text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const auto& c : cases) EXPECT_EQ(crcOf(c.text), c.crc) << '"' << c.text << '"';
    const uint8_t zeros[32] = {};
    // Two 32-byte blocks of one repeated byte are checked against fixed values.
    EXPECT_EQ(crc32(zeros, 32, 0), 0x190A55ADu);
    const Bytes ff(32, 0xFF);
    EXPECT_EQ(crc32(ff.data(), 32, 0), 0xFF6CAB0Bu);
}

TEST(Crc32, ContinuesFromAPreviousResultAndAgreesWithTheBitwiseForm) {
    // Seed 11 makes the 1000 bytes the same on every run. Passing the CRC of the first split bytes
    // as the third argument carries it on over the rest, including splits at 0 and 1000 where one
    // part is empty.
    std::mt19937 random(11);
    Bytes bytes(1000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    const uint32_t whole = crc32(bytes.data(), 1000, 0);
    EXPECT_EQ(whole, bitwiseCrc32(bytes.data(), 1000));
    for (unsigned split : {0u, 1u, 333u, 999u, 1000u})
        EXPECT_EQ(crc32(bytes.data() + split, 1000 - split, crc32(bytes.data(), split, 0)), whole)
            << split;
}

}  // namespace
