/*
 * Computes the CAN CRC-15 bit by bit: canCrc15 feeds each field of the frame, in frame order,
 * through crc15Update, which carries the 15-bit register from one call to the next.
 */
#include "tools/core/CanCrc15.h"

#include <algorithm>

int crc15Update(int crc, unsigned value, int bits) {
    if (bits < 1 || bits > 16) return crc;
    unsigned c = static_cast<unsigned>(crc) & 0x7FFF;
    for (int i = bits - 1; i >= 0; --i) {
        const unsigned next = ((value >> i) & 1) ^ ((c >> 14) & 1);
        c = (c << 1) & 0x7FFF;
        if (next) c ^= 0x4599;
    }
    return static_cast<int>(c);
}

int canCrc15(int identifier, int dlc, const uint8_t* data) {
    // Twelve bits put the zero start-of-frame bit ahead of the 11 identifier bits.
    int crc = crc15Update(0, static_cast<unsigned>(identifier) & 0x7FF, 12);
    crc = crc15Update(crc, static_cast<unsigned>(dlc) & 0xF, 7);
    const int bytes = std::min(dlc, 8);
    for (int k = 0; k < bytes; ++k) crc = crc15Update(crc, data[k], 8);
    return crc;
}
