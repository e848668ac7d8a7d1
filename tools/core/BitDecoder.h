#pragma once

#include <cstdint>

// Decodes one frame bit by bit from its start-of-frame bit, which the start
// values stand for: removes the stuff bits, assembles identifier, the seven
// bits after it, data and CRC, and checks the CRC.
struct BitDecoder {
    int lastBit = 0;     // the start-of-frame bit is dominant
    int crcChecked = 0;  // no stuff bits after a correct CRC
    int runLength = 1;   // equal bits in a row, stuff bits included
    int bitCount = 1;    // frame bits without stuff bits; start of frame is bit 1
    int endBit = -100;   // bit number of the acknowledge slot once dlc is known
    int shiftRegister = 0;
    int identifier = 0;
    int dlc = 0;  // RTR, IDE, reserved bit and data length code as one number
    int receivedCrc = 0;
    uint8_t data[8] = {};

    // Feeds the next bit (0 or 1): 1 the frame is complete, -1 a stuff or
    // CRC error, 0 go on.
    int addBit(int bit);
};
