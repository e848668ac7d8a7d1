#include "decoding/devicenet/DeviceNetNode.h"

namespace {
DeviceNetNode* nodeListHead = nullptr;
}

DeviceNetNode* DeviceNetNode::find(int mac) {
    // Callers pass a 6-bit value; the mask keeps the list at 64 records
    // whatever they pass.
    mac &= kMacCount - 1;
    for (DeviceNetNode* node = nodeListHead; node; node = node->next)
        if (node->mac == mac) return node;
    auto* node = new DeviceNetNode;
    node->mac = mac;
    node->next = nodeListHead;
    nodeListHead = node;
    return node;
}

DeviceNetNode* DeviceNetNode::first() {
    return nodeListHead;
}

void DeviceNetNode::clearRegistry() {
    while (nodeListHead) {
        DeviceNetNode* node = nodeListHead;
        nodeListHead = node->next;
        delete node;
    }
}
