// The block-transfer half of SdoTransfer: sub-blocks of numbered segments,
// their acknowledgement, and the four block command handlers.
#include "capture/CanFrame.h"
#include "capture/Utils.h"
#include "decoding/canopen/SdoTransfer.h"

void SdoTransfer::blockSegment(CanFrame* frame) {
    const uint8_t b = frame->data[0];
    flags = (b & 0x80) ? (flags | kFinal) : (flags & ~kFinal);
    lastSeq = b & 0x7F;
    // Only a segment that continues the sequence carries new data; a
    // repeated or skipped number is left for the acknowledgement to sort out.
    if (lastSeq == segCount + 1) {
        ++segCount;
        if (data.size() < static_cast<size_t>(maxKept)) appendBytes(frame, 1, 7);
    }
}

void SdoTransfer::blockAcknowledge(const CanFrame* frame, uint8_t endState, uint8_t subBlockState) {
    const uint8_t ack = frame->data[1] & 0x7F;
    state = ((flags & kFinal) && lastSeq == ack) ? endState : subBlockState;
    if (ack < segCount && data.size() < static_cast<size_t>(maxKept)) {
        // The segments after the acknowledged one will be sent again.
        dropBytes((segCount - ack) * 7);
    } else if (segCount != lastSeq) {
        flags |= kSequenceError;
    }
    lastSeq = 0;
    segCount = 0;
}

void SdoTransfer::onClientBlockDownload(CanFrame* frame) {
    const uint8_t b = frame->data[0];
    frame->links |= LINK_BLOCK_DOWNLOAD;
    switch (state) {
        case kBlockDownloadSub:
            blockSegment(frame);
            break;
        case kBlockDownloadEnd:  // end block download request
            dropBytes((b >> 2) & 7);
            break;
        default:
            if (b & 0x01) {  // an end request out of place
                state = kIdle;
            } else {  // initiate block download request
                checkState(kIdle, frame);
                frame->links |= LINK_GROUP_START;
                size = sdoInitiateSize(*frame, true);
                state = kBlockDownloadInitiated;
            }
            break;
    }
}

void SdoTransfer::onServerBlockDownload(CanFrame* frame) {
    frame->links |= LINK_BLOCK_DOWNLOAD;
    switch (frame->data[0] & 3) {
        case 0:  // initiate response
            checkState(kBlockDownloadInitiated, frame);
            state = kBlockDownloadSub;
            reset();
            takeObjectId(frame);
            break;
        case 1:  // end response
            checkState(kBlockDownloadEnd, frame);
            state = kComplete;
            break;
        case 2:  // block response
            checkState(kBlockDownloadSub, frame);
            blockAcknowledge(frame, kBlockDownloadEnd, kBlockDownloadSub);
            break;
        default:
            state = kIdle;
            break;
    }
}

void SdoTransfer::onClientBlockUpload(CanFrame* frame) {
    frame->links |= LINK_BLOCK_UPLOAD;
    switch (frame->data[0] & 3) {
        case 0:  // initiate request
            checkState(kIdle, frame);
            frame->links |= LINK_GROUP_START;
            state = kBlockUploadInitiated;
            lastSeq = 0;
            segCount = 0;
            break;
        case 1:  // end response
            checkState(kBlockUploadEnd, frame);
            state = kComplete;
            break;
        case 2:  // block response
            checkState(kBlockUploadSub, frame);
            blockAcknowledge(frame, kBlockUploadEnd, kBlockUploadSub);
            break;
        default:  // start upload
            checkState(kBlockUploadStart, frame);
            state = kBlockUploadSub;
            lastSeq = 0;
            segCount = 0;
            break;
    }
}

void SdoTransfer::onServerBlockUpload(CanFrame* frame) {
    frame->links |= LINK_BLOCK_UPLOAD;
    switch (state) {
        case kBlockUploadInitiated:  // initiate response
            reset();
            takeObjectId(frame);
            size = sdoInitiateSize(*frame, true);
            state = kBlockUploadStart;
            break;
        case kBlockUploadSub:
            blockSegment(frame);
            break;
        case kBlockUploadEnd:  // end block upload request
            dropBytes((frame->data[0] >> 2) & 7);
            break;
        default:
            break;
    }
}
