#pragma once

#include <cstdint>
#include <vector>

class CANopenNode;
class ObjectInfo;

// One object of one node that a completed SDO transfer touched.
class NodeObject {
public:
    NodeObject(CANopenNode* node, const ObjectInfo* info) : node(node), info(info) {}

    // Receives the value of a completed transfer. The value is not kept:
    // nothing in the program shows it.
    void setData(uint32_t id, const std::vector<uint8_t>* data, int offset, int count);

    CANopenNode* const node;
    const ObjectInfo* const info;
};
