#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "decoding/canopen/EmergencyTable.h"
#include "decoding/canopen/NodeObject.h"
#include "decoding/canopen/SdoTransfer.h"

class ObjectDictionary;
class ParsedMessage;
struct CanFrame;

// The state of one CANopen node of one port.
//
// Threads: lastGuard and the SDO tracker are touched only by tracking and
// by CANopenParser::storeCleared, both under the store lock. The object map
// has a lock of its own (taken after the store lock and the decoder's lock,
// before the dictionary's). Everything else is fixed at creation.
class CANopenNode {
public:
    explicit CANopenNode(int nodeId);
    virtual ~CANopenNode();
    CANopenNode(const CANopenNode&) = delete;
    CANopenNode& operator=(const CANopenNode&) = delete;

    virtual wxString emergencyText(uint16_t code, uint8_t reg);
    // Decodes the manufacturer-specific bytes of an emergency message; this
    // node type knows none.
    virtual void manufacturerDetail(CanFrame* frame, ParsedMessage* detail);

    // The dictionary name of the object; a missing object gets a default
    // entry, so there is always a name.
    wxString objectName(uint16_t index, uint8_t subindex);
    // This node's record of the object, made on first use.
    NodeObject* getObject(uint16_t index, uint8_t subindex);
    // Keys (index << 16 | subindex) of the objects made so far, ascending.
    std::vector<uint32_t> objectKeys();

    // Forgets what tracking learnt, as if the node had just been created
    // (the store was cleared). Call under the store lock.
    void restartTracking();

    ObjectDictionary* const dictionary;
    const EmergencyCode* const emergencyTable;
    const uint32_t emergencyCount;
    SdoTransfer sdo;
    const int32_t nodeId;
    // Absolute message index of the node's last guarding frame; -1 until
    // the first.
    int32_t lastGuard = -1;

private:
    // Objects that a completed SDO transfer touched, by key.
    std::mutex objectsLock_;
    std::unordered_map<uint32_t, std::unique_ptr<NodeObject>> objects_;
};
