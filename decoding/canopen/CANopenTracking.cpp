// Tracking of stored frames and the walk over the links that it writes.
#include <wx/thread.h>

#include "capture/MessageStore.h"
#include "decoding/canopen/CANopenParser.h"

void CANopenParser::track(int32_t index, CanFrame* frame) {
    const uint32_t id = frame->id;
    const int node = static_cast<int>(id & 0x7F);
    if (node == 0) return;
    const uint32_t fc = id & 0x3FFFFF80;
    if ((fc == 0x580 || fc == 0x600) && frame->type() == FRAME_DATA) {
        if (CANopenNode* n = findNode(frame->port, node)) n->sdo.step(store_, index, frame);
    } else if (fc == 0x700) {
        trackGuarding(index, frame);
    }
}

void CANopenParser::trackGuarding(int32_t index, CanFrame* frame) {
    CANopenNode* node = findNode(frame->port, static_cast<int>(frame->id & 0x7F));
    if (!node) return;
    frame->prev = node->lastGuard;
    node->lastGuard = index;
    CanFrame* p = store_ ? store_->getPtr(frame->prev) : nullptr;
    if (p) p->next = index;
    // A request starts a group, and so does an answer that follows an
    // answer: a second response or a boot-up message belongs to no request.
    if (frame->type() == FRAME_REMOTE || (p && p->type() == FRAME_DATA))
        frame->links |= LINK_GROUP_START;
}

void CANopenParser::storeCleared() {
    // Indexes restart at 0 after a clear: a link kept from before it would
    // reach whatever frame takes that index next, so every node forgets its
    // last frames. Object names and the nodes themselves stay.
    std::lock_guard<std::mutex> locker(networksLock_);
    for (auto& net : networks_) {
        if (!net) continue;
        for (int id = 1; id <= CANopenNetwork::kNodeCount; ++id)
            if (CANopenNode* node = net->existingNode(id)) node->restartTracking();
    }
}

void CANopenParser::relatedMessages(int32_t index, wxArrayInt& out) {
    out.Empty();
    if (!store_) {
        out.Add(index);
        return;
    }
    wxCriticalSectionLocker locker(store_->lock());
    CanFrame* r = store_->getPtr(index);
    if (!r) {
        out.Add(index);
        return;
    }
    // Tracking links a frame to an earlier one (prev) and that one back to
    // it (next). The walk follows a link only when it points the right way
    // and is answered by the link back, so links that are damaged (a frame
    // stored with links that it brought along) cannot make it go round in
    // circles, and the frame asked about is always in the result.
    while (!(r->links & LINK_GROUP_START)) {
        const int32_t prev = r->prev;
        if (prev >= index) break;
        CanFrame* p = store_->getPtr(prev);
        if (!p || p->next != index) break;
        index = prev;
        r = p;
    }
    for (;;) {
        out.Add(index);
        const int32_t next = r->next;
        if (next <= index) break;
        CanFrame* n = store_->getPtr(next);
        if (!n || (n->links & LINK_GROUP_START) || n->prev != index) break;
        index = next;
        r = n;
    }
}
