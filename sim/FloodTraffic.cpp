#include "sim/FloodTraffic.h"

bool FloodTraffic::peek(SimFrame& frame, int64_t& readyAt) {
    frame = SimFrame();
    frame.id = id_;
    frame.flags = 8;
    for (int i = 0; i < 4; ++i) frame.data[i] = static_cast<uint8_t>(sequence_ >> (8 * i));
    readyAt = 0;  // always ready: each frame follows the last one at once
    return true;
}
