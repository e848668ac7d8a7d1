#include "tools/core/BitDecoder.h"

#include "tools/core/CanCrc15.h"

int BitDecoder::addBit(int bit) {
    if (crcChecked) runLength = 0;
    const int run = runLength;
    if (bit != lastBit) runLength = 0;
    runLength += 1;
    lastBit = bit;
    if (run == 5) return 0;  // a stuff bit, whatever its level
    if (run > 5) return -1;

    bitCount += 1;
    // Frames that are not the test frame may run the register past 32 bits:
    // shift it as unsigned so that it only wraps.
    shiftRegister = static_cast<int>((static_cast<uint32_t>(shiftRegister) << 1) |
                                     static_cast<uint32_t>(bit & 1));
    if (endBit > 0 && bitCount >= endBit + 6) return 1;
    if (bitCount == 12) {
        identifier = shiftRegister;
        shiftRegister = 0;
    } else if (bitCount == 19) {
        dlc = shiftRegister;
        endBit = dlc * 8 + 36;
        shiftRegister = 0;
    }
    // Data byte k ends at bit 27 + 8k; worked out rather than searched for,
    // as this runs for every bit of every candidate start of a recording.
    if (bitCount >= 27 && (bitCount - 27) % 8 == 0) {
        const int k = (bitCount - 27) / 8;
        if (k < dlc && k < 8) {
            data[k] = static_cast<uint8_t>(shiftRegister & 0xFF);
            shiftRegister = 0;
        }
    }
    if (bitCount == dlc * 8 + 34) {
        receivedCrc = shiftRegister;
        if (canCrc15(identifier, dlc, data) != receivedCrc) return -1;
        shiftRegister = 0;
        crcChecked = 1;
    }
    return 0;
}
