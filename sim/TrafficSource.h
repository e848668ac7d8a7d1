#pragma once

#include <cstdint>

#include "sim/SimCard.h"

// A node on a simulated bus that puts frames on it: the bus asks for the
// frame it wants to send next and tells it when that frame went out. Times
// are the bus's own, in nanoseconds; the bus clock runs only while a port
// on the bus listens.
class TrafficSource {
public:
    virtual ~TrafficSource() = default;
    // The next frame and the bus time from which it is ready to go; false
    // when the source has nothing more to send. Asked again and again until
    // sent() is called, so it must give the same answer each time.
    virtual bool peek(SimFrame& frame, int64_t& readyAt) = 0;
    // The frame last given by peek won the bus; it ended at that bus time.
    virtual void sent(int64_t end) = 0;
};
