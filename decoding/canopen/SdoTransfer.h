#pragma once

#include <cstdint>

class CANopenNode;
struct CanFrame;

// Follows the SDO exchanges of one node as its frames are stored. Called
// only by tracking, under the store lock.
class SdoTransfer {
public:
    explicit SdoTransfer(CANopenNode* node) : node(node) {}

    // Tracks one stored SDO data frame. SDO transfers are not followed yet:
    // the frame is left as it is.
    void step(int32_t index, CanFrame* frame);
    // Back to the state of a new tracker (the store was cleared).
    void restart() {}

    CANopenNode* const node;
};
