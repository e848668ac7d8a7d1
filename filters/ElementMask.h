#pragma once

#include <cstdint>

#include "capture/CanFrame.h"

// What one filter element tests: the identifier bits of interest and the
// value they must have. The whole identifier word takes part, so bit 29 (the
// extended-identifier mark) counts like any other bit.
struct ElementMask {
    uint32_t mask = 0x7FF;
    uint32_t value = 0;

    bool match(const CanFrame& frame) const { return (frame.id & mask) == value; }
};
