#pragma once

#include "sim/TrafficSource.h"

// Back-to-back standard data frames at the bus's full rate: identifier
// 0x100 + port index, 8 data bytes, bytes 0-3 a sequence number
// (little-endian, from 0), so that a lost frame shows as a gap.
class FloodTraffic : public TrafficSource {
public:
    explicit FloodTraffic(int portIndex) : id_(0x100u + static_cast<uint32_t>(portIndex)) {}
    bool peek(SimFrame& frame, int64_t& readyAt) override;
    void sent(int64_t) override { ++sequence_; }

private:
    uint32_t id_;
    uint32_t sequence_ = 0;
};
