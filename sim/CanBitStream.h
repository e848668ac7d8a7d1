#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bits a CAN controller puts on its transmit line for one frame, from
// the start-of-frame bit to the end of the interframe space: stuff bits
// inserted up to the end of the CRC, the CRC delimiter, the acknowledge slot
// (recessive: another node drives it), its delimiter, seven end-of-frame
// bits and three bits of intermission. 0 is dominant.
struct CanBitStream {
    std::vector<uint8_t> bits;
    size_t ackSlot = 0;  // index of the acknowledge slot in bits
};

// identifier: 11 bits, or 29 when extended; dataLength 0-8 (codes above 8
// send 8 bytes); a remote frame sends no data.
CanBitStream canBitStream(uint32_t identifier, bool extended, bool remote, uint32_t dataLength,
                          const uint8_t* data);
