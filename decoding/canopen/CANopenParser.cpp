/*
 * Routes each frame to a CANopen decoding by its identifier and keeps the per-port network table.
 * Frames that are neither data nor remote go to plainDecode. findNet and findNode take
 * networksLock_ and then call findNetLocked, which expects the lock held. reset drops every
 * network under that lock, and the destructor calls reset.
 */
#include "decoding/canopen/CANopenParser.h"

#include <wx/log.h>

#include <new>

CANopenParser::CANopenParser(MessageStore* store) : store_(store) {}

CANopenParser::~CANopenParser() {
    reset();
}

void CANopenParser::reset() {
    std::lock_guard<std::mutex> locker(networksLock_);
    for (auto& net : networks_) net.reset();
}

wxString CANopenParser::parse(CanFrame& frame, ParsedMessage* detail) {
    const int type = signedType(frame);
    if (type != FRAME_DATA && type != FRAME_REMOTE) return plainDecode(frame, detail);
    // The whole identifier word is compared, so an extended identifier never
    // reaches a CANopen decoding: bit 29 lies inside the function-code mask.
    const uint32_t id = frame.id;
    // Identifier 0 is NMT and 0x80 is SYNC. Both are tested before the node-0 check, since their
    // node bits are zero.
    if (id == 0) return parseNmt(frame, detail);
    if (id == 0x80) return parseSync(frame, detail);
    // Any other identifier with node bits 0 belongs to no node.
    if ((id & 0x7F) == 0) return plainDecode(frame, detail);
    // The node bits are masked off to get the function code. For example, 0x605 gives 0x600, an
    // SDO to node 5; 0x705 gives guarding for node 5; 0x085 gives an emergency from node 5.
    switch (id & 0x3FFFFF80) {
        case 0x80:
            return parseEmergency(frame, detail);
        case 0x580:
        case 0x600:
            return parseSdo(frame, detail);
        case 0x700:
            return parseGuarding(frame, detail);
        default:
            return plainDecode(frame, detail);
    }
}

CANopenNetwork* CANopenParser::findNetLocked(int port) {
    if (port < 0 || port >= kPortCount) {
        wxLogFatalError("CANopenParser::findNet with invalid port %d", port);
        return nullptr;
    }
    std::unique_ptr<CANopenNetwork>& slot = networks_[port];
    // With nothrow new, a failed allocation leaves the slot null, so the next lookup tries again.
    if (!slot) slot.reset(new (std::nothrow) CANopenNetwork());
    return slot.get();
}

CANopenNetwork* CANopenParser::findNet(int port) {
    std::lock_guard<std::mutex> locker(networksLock_);
    return findNetLocked(port);
}

CANopenNode* CANopenParser::findNode(int port, int nodeId) {
    std::lock_guard<std::mutex> locker(networksLock_);
    CANopenNetwork* net = findNetLocked(port);
    return net ? net->findNode(nodeId) : nullptr;
}
