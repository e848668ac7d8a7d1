#pragma once

#include "capture/CanFrame.h"
#include "capture/Utils.h"

// Small readings of an SDO frame shared by the decoding files.
namespace sdoframe {

// Client frames go to the node (0x600 + node); all others come from it.
inline bool isClientFrame(const CanFrame& frame) {
    return (frame.id & 0x780) == 0x600;
}

// The bits of byte 0 that m selects, as "01x..." text (valid until the next call).
inline const char* mask(const CanFrame& frame, uint8_t m) {
    return bitMaskText(frame.data[0], m);
}

}  // namespace sdoframe
