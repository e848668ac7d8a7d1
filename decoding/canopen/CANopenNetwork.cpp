/*
 * Keeps a port's node slots and creates nodes lazily: findNode allocates a node on first use,
 * while existingNode only looks.
 */
#include "decoding/canopen/CANopenNetwork.h"

#include <wx/log.h>

#include <new>

CANopenNode* CANopenNetwork::findNode(int id) {
    if (id < 1 || id > kNodeCount) {
        wxLogFatalError("CANopenNetwork::findNode with invalid id %d", id);
        return nullptr;
    }
    std::unique_ptr<CANopenNode>& slot = nodes_[id - 1];
    // With nothrow new, a failed allocation leaves the slot null, so a later call tries again.
    if (!slot) slot.reset(new (std::nothrow) CANopenNode(id));
    return slot.get();
}

CANopenNode* CANopenNetwork::existingNode(int id) const {
    return (id >= 1 && id <= kNodeCount) ? nodes_[id - 1].get() : nullptr;
}
