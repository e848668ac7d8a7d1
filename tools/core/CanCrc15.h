#pragma once

#include <cstdint>

// The CAN CRC-15 (generator 0x4599, initial value 0, bits most significant
// first), as the card's controller computes it over the bits of a frame from
// its start-of-frame bit to the end of the data field.

// Shifts the low `bits` bits of value (1-16) into crc; any other bit count
// leaves crc as it is.
int crc15Update(int crc, unsigned value, int bits);

// CRC of a standard data frame: the start-of-frame bit and the 11-bit
// identifier, then RTR, IDE and the reserved bit as 0 with the 4-bit data
// length code of dlc, then min(dlc, 8) data bytes.
int canCrc15(int identifier, int dlc, const uint8_t* data);
