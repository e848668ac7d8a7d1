#pragma once

#include <cstdint>

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, register preset and
// result inverted) of length bytes, continued from the CRC of the bytes before
// them; previous 0 gives the plain CRC of these bytes, and no bytes give back
// previous (0 for the plain CRC).
uint32_t crc32(const uint8_t* bytes, unsigned length, uint32_t previous);
