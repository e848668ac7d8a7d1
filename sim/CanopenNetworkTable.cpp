/*
 * Fixed tables describe three simulated nodes and four readable objects, and index accessors
 * expose them. canopenObjectValue turns an object's index into that node's value.
 */
#include "sim/CanopenNetworkTable.h"

namespace {
// clang-format off
const CanopenNodeRow kNodes[] = {
    {0x05, 0x00000191, 0x0000004C, 4, 0x4210},
    {0x0A, 0x00020192, 0x0000004C, 6, 0x3120},
    {0x21, 0x00000194, 0x000000A1, 8, 0x8130},
};

const CanopenObjectRow kObjects[] = {
    {0x1000, 0x00, 4},
    {0x1001, 0x00, 1},
    {0x1017, 0x00, 2},
    {0x1018, 0x01, 4},
};
// clang-format on

constexpr uint32_t kHeartbeatTimeMs = 1000;
}  // namespace

size_t canopenNodeCount() {
    return sizeof kNodes / sizeof kNodes[0];
}

const CanopenNodeRow& canopenNode(size_t i) {
    // The index is used as given, so callers keep i below canopenNodeCount().
    return kNodes[i];
}

size_t canopenObjectCount() {
    return sizeof kObjects / sizeof kObjects[0];
}

const CanopenObjectRow& canopenObject(size_t i) {
    // As with nodes, i must stay below canopenObjectCount().
    return kObjects[i];
}

uint32_t canopenObjectValue(const CanopenNodeRow& node, const CanopenObjectRow& object) {
    switch (object.index) {
        case 0x1000:
            return node.deviceType;
        case 0x1017:
            return kHeartbeatTimeMs;
        case 0x1018:
            return node.vendorId;
        // This covers 0x1001 and any other index, so each of them reads as 0.
        default:
            return 0;  // error register: no error
    }
}
