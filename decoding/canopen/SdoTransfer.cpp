/*
 * Tracks one node's SDO transfers frame by frame. step chains each frame to the previous one and
 * pads short frames. It then either hands sub-block frames straight to the block handlers, or
 * picks a row of the client or server step table by command specifier, checks the row's expected
 * state, moves to its next state and runs its handler. Handlers collect bytes into data and may
 * set kComplete, which step turns into kIdle while passing the bytes to the node's object for
 * index and subindex.
 */
#include "decoding/canopen/SdoTransfer.h"

#include "capture/CanFrame.h"
#include "capture/MessageStore.h"
#include "capture/Utils.h"
#include "decoding/Parser.h"
#include "decoding/canopen/CANopenNode.h"

namespace {
// Masking with 0x780 keeps the function code, so 0x605 counts as a client frame and 0x585 does
// not.
bool isClientFrame(const CanFrame& frame) {
    return (frame.id & 0x780) == 0x600;
}
}  // namespace

SdoTransfer::SdoTransfer(CANopenNode* owner) : node(owner) {
    data.reserve(32);
}

void SdoTransfer::step(MessageStore* store, int32_t frameIndex, CanFrame* frame) {
    // Every SDO frame of the node joins its one chain, whatever it holds.
    frame->prev = lastIndex;
    // The first frame after restart gets prev -1.
    lastIndex = frameIndex;
    // With no store, or when getPtr returns null, only the backward link is written.
    if (CanFrame* p = store ? store->getPtr(frame->prev) : nullptr) p->next = frameIndex;

    const int length = Parser::signedLength(*frame);
    if (length < 8) {
        frame->flags |= FLAG_WARNING;
        // The decoder reads all 8 bytes: what the frame did not carry is 0.
        for (int i = length < 0 ? 8 : length; i < 8; ++i) frame->data[i] = 0;
    }
    // With no byte 0 there is no command specifier, so the frame is chained and flagged but
    // changes no state.
    if (length < 1) return;

    const uint8_t b = frame->data[0];
    const bool client = isClientFrame(*frame);
    // Inside a sub-block every frame of the sending side is a data segment,
    // except 0x80, which is an abort.
    if (b != 0x80) {
        if (client && state == kBlockDownloadSub) {
            onClientBlockDownload(frame);
            return;
        }
        if (!client && state == kBlockUploadSub) {
            onServerBlockUpload(frame);
            return;
        }
    }

    // b >> 5 is always 0-7, so every byte hits a row: 0x40 gives row 2 and 0x80 gives row 4,
    // abort.
    const Step& row = (client ? sdoClientSteps : sdoServerSteps)[b >> 5];
    if (row.expected != 0) checkState(row.expected, frame);
    // The state moves before the handler runs, so a handler can overwrite it, as with kComplete.
    if (row.next != 0) state = row.next;
    if (row.handler) (this->*row.handler)(frame);

    // kComplete never outlasts one step, and a flagged sequence error keeps the bytes from
    // reaching the object.
    if (state == kComplete) {
        state = kIdle;
        if (!(flags & kSequenceError)) complete(frame);
    }
}

// Clears only what one transfer collects; index, subindex, size, state, the chain and kFinal stay
// as they are.
void SdoTransfer::reset() {
    data.clear();
    flags &= ~kSequenceError;
    lastSeq = 0;
    segCount = 0;
}

// kUnsynced makes checkState accept the first transfer that follows.
void SdoTransfer::restart() {
    data.clear();
    lastIndex = -1;
    size = 0;
    index = 0;
    subindex = 0;
    state = kUnsynced;
    segCount = 0;
    lastSeq = 0;
    flags = 0;
}

void SdoTransfer::checkState(uint8_t expected, CanFrame* frame) {
    // Before the tracker has seen a transfer start it cannot know the state,
    // so nothing is out of step yet.
    if (state != expected && state != kUnsynced) {
        frame->links |= LINK_OUT_OF_STEP;
        frame->flags |= FLAG_WARNING;
    }
}

void SdoTransfer::dropBytes(int n) {
    if (n < 0) return;
    if (data.size() <= static_cast<size_t>(n))
        data.clear();
    else
        data.resize(data.size() - static_cast<size_t>(n));
}

// Expedited with size: 0x4F gives 4 - 3 = 1 byte and 0x4B gives 2. Without bit 1, bytes 4-7 hold
// the size.
int32_t sdoInitiateSize(const CanFrame& frame, bool block) {
    const uint8_t b = frame.data[0];
    if (block) return (b & 0x02) ? static_cast<int32_t>(getU32(frame.data + 4)) : 0;
    if (!(b & 0x01)) return 0;
    if (b & 0x02) return 4 - ((b >> 2) & 3);
    return static_cast<int32_t>(getU32(frame.data + 4));
}

void SdoTransfer::appendBytes(const CanFrame* frame, int first, int count) {
    // The i < 8 bound keeps every append inside the frame.
    for (int i = first; i < first + count && i < 8; ++i) data.push_back(frame->data[i]);
}

void SdoTransfer::appendExpedited(const CanFrame* frame) {
    appendBytes(frame, 4, size != 0 ? size : 4);
}

void SdoTransfer::takeObjectId(const CanFrame* frame) {
    index = getU16(frame->data + 1);
    subindex = frame->data[3];
}

void SdoTransfer::onInitiateDownload(CanFrame* frame) {
    const uint8_t b = frame->data[0];
    frame->links |= LINK_GROUP_START;
    reset();
    takeObjectId(frame);
    size = sdoInitiateSize(*frame, false);
    const bool expedited = (b & 0x02) != 0;
    // Expedited data is all in this frame, so the next download response completes the transfer.
    flags = expedited ? (flags | kFinal) : (flags & ~kFinal);
    if (expedited) appendExpedited(frame);
}

void SdoTransfer::onDownloadSegment(CanFrame* frame) {
    const uint8_t b = frame->data[0];
    flags = (b & 0x01) ? (flags | kFinal) : (flags & ~kFinal);
    // Bits 1-3 count unused bytes: 0x0B gives 7 - 5 = 2 bytes from bytes 1-2, and bit 0 marks it
    // final.
    if (data.size() < static_cast<size_t>(maxKept)) appendBytes(frame, 1, 7 - ((b >> 1) & 7));
}

void SdoTransfer::onDownloadResponse(CanFrame*) {
    if (flags & kFinal) state = kComplete;
}

void SdoTransfer::onInitiateUpload(CanFrame* frame) {
    frame->links |= LINK_GROUP_START;
}

void SdoTransfer::onInitiateUploadResponse(CanFrame* frame) {
    // The upload's object and size come from the response, not from the request.
    reset();
    takeObjectId(frame);
    size = sdoInitiateSize(*frame, false);
    if (frame->data[0] & 0x02) {
        appendExpedited(frame);
        state = kComplete;
    }
}

void SdoTransfer::onUploadSegmentResponse(CanFrame* frame) {
    const uint8_t b = frame->data[0];
    if (b & 0x01) state = kComplete;
    if (data.size() < static_cast<size_t>(maxKept)) appendBytes(frame, 1, 7 - ((b >> 1) & 7));
}

void SdoTransfer::complete(const CanFrame* frame) {
    // Without a node or a matching object the collected bytes are not passed on.
    if (!node) return;
    if (NodeObject* object = node->getObject(index, subindex))
        object->setData(frame->id, &data, 0, -1);
}
