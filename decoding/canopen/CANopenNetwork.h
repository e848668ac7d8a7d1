#pragma once

#include <memory>

#include "decoding/canopen/CANopenNode.h"

// The CANopen state of one port: its nodes 1-127, made on first use.
// Not locked itself: its parser calls it under the decoder's lock.
class CANopenNetwork {
public:
    static constexpr int kNodeCount = 127;

    // The node with this id, created on first use; null when it cannot be
    // allocated. An id outside 1-127 is a program fault (fatal error log).
    CANopenNode* findNode(int id);
    // The node if it exists, else null; never creates one.
    CANopenNode* existingNode(int id) const;

private:
    std::unique_ptr<CANopenNode> nodes_[kNodeCount];
};
