#pragma once

#include <cstddef>
#include <cstdint>

// The nodes of the simulated CANopen network and the objects the master
// reads from them.
struct CanopenNodeRow {
    uint8_t nodeId;
    uint32_t deviceType;  // object 0x1000
    uint32_t vendorId;    // object 0x1018 sub 1
    uint8_t pdoLength;    // bytes of its transmit PDO 1
    uint16_t emcyCode;    // the emergency it reports now and then
};

struct CanopenObjectRow {
    uint16_t index;
    uint8_t subIndex;
    uint8_t size;  // bytes of the value, 1 to 4
};

size_t canopenNodeCount();
const CanopenNodeRow& canopenNode(size_t i);
size_t canopenObjectCount();
const CanopenObjectRow& canopenObject(size_t i);
// The value of an object on a node.
uint32_t canopenObjectValue(const CanopenNodeRow& node, const CanopenObjectRow& object);
