#pragma once

#include <cstdint>

// Microseconds since 1 January 1601, UTC (the Windows file-time epoch).
uint64_t nowMicroseconds();

// Little-endian reads from frame data.
inline uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t getU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Eight characters, bit 7 first: '1'/'0' where the mask bit is set, 'x' where
// not. Returns a buffer that the next call on the same thread overwrites.
const char* bitMaskText(uint8_t value, uint8_t mask);

// Half away from zero, saturating to the int range; NaN gives INT_MIN.
int roundToInt(double x);
