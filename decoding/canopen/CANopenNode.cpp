/*
 * Per-node state. The constructor wires in the shared object dictionary and emergency table.
 * emergencyText turns codes into text, and a map of node objects is filled lazily under its own
 * mutex. restartTracking resets only the guarding index and the SDO tracker, leaving the object
 * map as it is.
 */
#include "decoding/canopen/CANopenNode.h"

#include <algorithm>

#include "decoding/canopen/ObjectDictionary.h"

CANopenNode::CANopenNode(int nodeId)
    : dictionary(&objectDictionary()),
      emergencyTable(::emergencyTable),
      emergencyCount(emergencyTableSize),
      sdo(this),
      nodeId(nodeId) {}

CANopenNode::~CANopenNode() = default;

// The lookup narrows step by step: first the exact code, then the code with its low nibble
// cleared, then with its low byte cleared. For example, 0x2311 tries 0x2311, then 0x2310, and only
// a match at 0x2300 returns "Unknown code of type ..." followed by that entry's text.
wxString CANopenNode::emergencyText(uint16_t code, uint8_t reg) {
    // Code 0 is never looked up in the table; the register alone picks the text.
    if (code == 0) return reg != 0 ? "No error" : "Error cleared";
    if (const char* text = findEmergencyCode(emergencyTable, emergencyCount, code))
        return wxString::FromAscii(text);
    if (const char* text = findEmergencyCode(emergencyTable, emergencyCount, code & 0xFFF0))
        return wxString::FromAscii(text);
    if (const char* text = findEmergencyCode(emergencyTable, emergencyCount, code & 0xFF00))
        return "Unknown code of type " + wxString::FromAscii(text);
    return "Unknown emergency code";
}

void CANopenNode::manufacturerDetail(CanFrame*, ParsedMessage*) {}

wxString CANopenNode::objectName(uint16_t index, uint8_t subindex) {
    return dictionary->lookup(index, subindex)->name;
}

NodeObject* CANopenNode::getObject(uint16_t index, uint8_t subindex) {
    std::lock_guard<std::mutex> locker(objectsLock_);
    // operator[] inserts an empty slot for a new key, which is filled under the same lock, so each
    // key gets one object.
    std::unique_ptr<NodeObject>& slot = objects_[objectKey(index, subindex)];
    if (!slot) slot = std::make_unique<NodeObject>(this, dictionary->lookup(index, subindex));
    return slot.get();
}

std::vector<uint32_t> CANopenNode::objectKeys() {
    std::vector<uint32_t> keys;
    {
        std::lock_guard<std::mutex> locker(objectsLock_);
        for (const auto& entry : objects_) keys.push_back(entry.first);
    }
    // The keys are sorted after the lock is released, because the map keeps no order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

void CANopenNode::restartTracking() {
    lastGuard = -1;
    sdo.restart();
}
