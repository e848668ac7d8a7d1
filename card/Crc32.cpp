/*
 * Computes the reflected CRC-32 a byte at a time through a 256-entry table that is built at
 * compile time by shifting each byte value eight times through the polynomial.
 */
#include "card/Crc32.h"

#include <array>

namespace {
constexpr uint32_t kPolynomial = 0xEDB88320;

// One entry per byte value: the register after shifting that byte through.
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();
}  // namespace

uint32_t crc32(const uint8_t* bytes, unsigned length, uint32_t previous) {
    // Inverting previous on the way in and the result on the way out is what lets one call
    // continue the CRC of an earlier one.
    uint32_t c = ~previous;
    for (unsigned i = 0; i < length; ++i) c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
