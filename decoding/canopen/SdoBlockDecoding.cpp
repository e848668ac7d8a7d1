// Decoding of SDO block transfers. Inside a sub-block the data segments
// carry no command specifier, so decoding leans on the marks that tracking
// wrote into the stored frames and on the frame that precedes each one.
#include "capture/MessageStore.h"
#include "capture/Utils.h"
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/SdoFrame.h"

using namespace sdoframe;

// Copies the frame that tracking linked through frame.prev into out. The result is false when this
// frame starts a transfer group (LINK_GROUP_START), when no store is attached, or when get finds
// nothing; callers then decode the frame without knowing what came before it.
bool CANopenParser::previousRelated(const CanFrame& frame, CanFrame& out) {
    if (frame.links & LINK_GROUP_START) return false;
    // get() takes the store lock: readers may be adding frames meanwhile.
    return store_ && store_->get(frame.prev, out);
}

bool CANopenParser::isBlockSegment(const CanFrame& frame) {
    // With bit 7 clear, byte 0 can only be a mid-sub-block segment whose sequence number sits in
    // bits 0-6. The decoders call this only for the side that sends segments.
    if (!(frame.data[0] & 0x80)) return true;
    // With bit 7 set it is the last segment of a sub-block only when the same
    // side sent the frame before it; after the other side it is a command.
    CanFrame previous;
    // If there is no related frame, a byte 0 with bit 7 set is taken as a command, not as a last
    // segment.
    return previousRelated(frame, previous) && previous.id == frame.id;
}

// Works out p, the sequence number this segment should follow, then checks that seq == p + 1. With
// no related frame, p is seq - 1, so the check always passes. After a segment from the same
// sender, p is that segment's number: if the previous byte 0 is 0x05 and this one is 0x86, seq 6
// follows 5 and this is the last segment. After a frame from the other side (an initiate, a start
// or an acknowledgement), p is 0, so the first segment must be 1.
wxString CANopenParser::parseSdoBlockSegment(CanFrame& frame, ParsedMessage* msg) {
    const uint8_t b = frame.data[0];
    const int seq = b & 0x7F;
    int p;
    CanFrame previous;
    // The & 0xFF keeps p non-negative for seq 0: p becomes 255, and 0 never equals 256, so a
    // segment numbered 0 is always flagged.
    if (!previousRelated(frame, previous))
        p = (seq - 1) & 0xFF;
    else if (previous.id == frame.id)
        p = previous.data[0] & 0x7F;
    else
        p = 0;

    if (msg) {
        msg->newLine(0, formatText("Data block control byte: 0x%02x (%s)", b, mask(frame, 0xFF)),
                     0);
        msg->appendFrag(0,
                        formatText((b & 0x80) ? "This is the last segment (%s)"
                                              : "More segments still to come (%s)",
                                   mask(frame, 0x80)),
                        0);
    }
    if (seq == p + 1) {
        if (msg)
            msg->appendFrag(0,
                            formatText("Segment number %d (%s)", seq,
                                       bitMaskText(static_cast<uint8_t>(seq), 0x7F)),
                            0);
    } else {
        // The warning flag is set even when msg is null, so the summary row is marked whichever
        // way the frame is decoded.
        frame.flags |= FLAG_WARNING;
        if (msg)
            msg->appendFrag(0,
                            formatText("Segment number %d (%s) isn't one greater then "
                                       "previous (%d)",
                                       seq, bitMaskText(static_cast<uint8_t>(seq), 0x7F), p),
                            1);
    }
    // Bytes 1-7 are all shown as data: a segment has no size field, and the unused bytes of the
    // last one are reported by the end request that follows.
    if (msg) msg->newLine(1, 7, "Message data", 0);
    // Client frames carry download segments and server frames carry upload segments, so the
    // direction is taken from the sender.
    return formatText("block %s data segment %d", isClientFrame(frame) ? "download" : "upload",
                      seq);
}

// k is the byte that holds the block size: byte 4 in an initiate frame, byte 2 in a block
// response. A value of 0x80 or more sets FLAG_ERROR even without msg. For example, 0x7F is shown
// as "Block size: 127 segments".
void CANopenParser::blockSizeText(int k, CanFrame& frame, ParsedMessage* msg) {
    const int v = frame.data[k];
    if (v >= 0x80) {
        frame.flags |= FLAG_ERROR;
        if (msg) msg->newLine(k, formatText("Illegal block size: %d segments", v), 2);
    } else if (msg) {
        msg->newLine(k, formatText("Block size: %d segments", v), 0);
    }
}

// Reads bit 2 of byte 0 and names the side from the frame's direction. Nothing is flagged here, so
// the function returns at once when there is no detail view.
void CANopenParser::crcSupportText(CanFrame& frame, ParsedMessage* msg) {
    if (!msg) return;
    const char* side = isClientFrame(frame) ? "Client" : "Server";
    msg->appendFrag(
        0,
        formatText((frame.data[0] & 0x04) ? "%s supports generation of CRC on data (%s)"
                                          : "%s does not support generation of CRC on data (%s)",
                   side, mask(frame, 0x04)),
        0);
}

namespace {
// These helpers only add text to msg and never touch frame.flags, so they do nothing in a
// summary-only decode (msg null).
void subCommand(ParsedMessage* msg, const CanFrame& frame, const char* format, uint8_t bits) {
    if (msg) msg->appendFrag(0, formatText(format, mask(frame, bits)), 0);
}

void sizeInformation(ParsedMessage* msg, const CanFrame& frame) {
    subCommand(msg, frame,
               (frame.data[0] & 0x02) ? "This message includes data size information (%s)"
                                      : "No size information included in message (%s)",
               0x02);
}

// Bits 2-4 of byte 0 count the trailing bytes of the last segment that hold no data. For example,
// a byte 0 of 0xA9 gives (0xA9 >> 2) & 7 = 2.
void unusedBytesOfLastSegment(ParsedMessage* msg, const CanFrame& frame) {
    if (msg)
        msg->appendFrag(0,
                        formatText("Last %d (%s) bytes of previous data message did not "
                                   "contain data",
                                   (frame.data[0] >> 2) & 7, mask(frame, 0x1C)),
                        0);
}

// Shows the 16-bit CRC read from bytes 1-2 as a single line that spans both bytes.
void blockCrc(ParsedMessage* msg, const CanFrame& frame) {
    if (msg) msg->newLine(1, 2, formatText("Message data CRC 0x%04x", getU16(frame.data + 1)), 0);
}

// Shows byte 1 exactly as sent, with no mask on bit 7.
void acknowledgedSequence(ParsedMessage* msg, const CanFrame& frame) {
    if (msg)
        msg->newLine(1, formatText("Last sequence number correctly received: %d", frame.data[1]),
                     0);
}
}  // namespace

// When bit 1 of byte 0 is set, bytes 4-7 hold the total size. When it is clear, those bytes are
// reserved and checked for zeros. The cast to int32_t makes a size above 0x7FFFFFFF print as a
// negative number.
void CANopenParser::blockDataSize(CanFrame& frame, ParsedMessage* msg) {
    if (!(frame.data[0] & 0x02))
        checkReservedBytes(frame, msg, 4);
    else if (msg)
        msg->newLine(
            4, 4,
            formatText("Message data size: %d bytes", static_cast<int32_t>(getU32(frame.data + 4))),
            0);
}

// In an upload the server sends the segments, so only server frames are tested with
// isBlockSegment. Client commands are told apart by bits 0-1 of byte 0, server commands by bit 0
// alone.
wxString CANopenParser::parseSdoBlockUpload(CanFrame& frame, ParsedMessage* msg) {
    const uint8_t b = frame.data[0];
    const bool client = isClientFrame(frame);
    if (!client && isBlockSegment(frame)) return parseSdoBlockSegment(frame, msg);
    // The control-byte line is added only for frames that tracking marked as block upload.
    if (msg && (frame.links & LINK_BLOCK_UPLOAD)) addControlByteLine(frame, msg);

    if (client) {
        switch (b & 3) {
            case 0: {
                checkReservedBits(frame, msg, 0x18);
                crcSupportText(frame, msg);
                subCommand(msg, frame, "Client sub-command 0 (%s) - Initiate block upload request",
                           0x03);
                const wxString name = parseObjectId(frame, msg);
                blockSizeText(4, frame, msg);
                if (msg) {
                    // Byte 5 is the protocol-switch threshold; 0 forbids falling back to a normal
                    // upload.
                    if (frame.data[5] == 0)
                        msg->newLine(
                            5, "Protocol switch (i.e. change to normal upload) not allowed", 0);
                    else
                        msg->newLine(5,
                                     formatText("Protocol may be changed to normal upload if "
                                                "data size is <= %d bytes",
                                                frame.data[5]),
                                     0);
                }
                // The initiate request uses bytes 1-5, so only bytes 6-7 are reserved.
                checkReservedBytes(frame, msg, 6);
                return "Start block upload of " + name;
            }
            case 1:
                checkReservedBits(frame, msg, 0x1C);
                subCommand(msg, frame, "Client sub-command 1 (%s) - End block upload", 0x03);
                checkReservedBytes(frame, msg, 1);
                return "End block upload";
            case 2:
                checkReservedBits(frame, msg, 0x1C);
                subCommand(msg, frame, "Client sub-command 2 (%s) - Get next block", 0x03);
                acknowledgedSequence(msg, frame);
                blockSizeText(2, frame, msg);
                checkReservedBytes(frame, msg, 3);
                return "Get next block";
            default:
                checkReservedBits(frame, msg, 0x1C);
                subCommand(msg, frame, "Client sub-command 3 (%s) - Start block upload", 0x03);
                checkReservedBytes(frame, msg, 1);
                return "Start upload";
        }
    }
    // Bit 0 clear marks the initiate response; bit 0 set marks the end request, whose bits 2-4
    // hold the unused-byte count and so are not checked as reserved.
    if (!(b & 0x01)) {
        checkReservedBits(frame, msg, 0x18);
        crcSupportText(frame, msg);
        sizeInformation(msg, frame);
        subCommand(msg, frame, "Server sub-command 0 (%s) - Initiate block upload response", 0x01);
        parseObjectId(frame, msg);
        blockDataSize(frame, msg);
        return "OK";
    }
    // This is the server's end request. It carries the unused-byte count of the last segment and
    // the CRC, so only bytes 3-7 are reserved.
    unusedBytesOfLastSegment(msg, frame);
    subCommand(msg, frame, "Server sub-command 1 (%s) - End block upload response", 0x03);
    blockCrc(msg, frame);
    checkReservedBytes(frame, msg, 3);
    return "block upload finished";
}

// This mirrors the upload decoder: in a download the client sends the segments, and server
// commands use bits 0-1.
wxString CANopenParser::parseSdoBlockDownload(CanFrame& frame, ParsedMessage* msg) {
    const uint8_t b = frame.data[0];
    const bool client = isClientFrame(frame);
    if (client && isBlockSegment(frame)) return parseSdoBlockSegment(frame, msg);
    if (msg && (frame.links & LINK_BLOCK_DOWNLOAD)) addControlByteLine(frame, msg);

    if (client) {
        if (!(b & 0x01)) {
            checkReservedBits(frame, msg, 0x18);
            crcSupportText(frame, msg);
            sizeInformation(msg, frame);
            subCommand(msg, frame, "Client sub-command 0 (%s) - Initiate block download request",
                       0x01);
            const wxString name = parseObjectId(frame, msg);
            blockDataSize(frame, msg);
            return "Start block download of " + name;
        }
        if (msg) {
            unusedBytesOfLastSegment(msg, frame);
            subCommand(msg, frame, "Client sub-command 1 (%s) - End block upload request", 0x01);
            // Only the detail decode looks at this bit (the row keeps its colour).
            checkReservedBits(frame, msg, 0x02);
            blockCrc(msg, frame);
        }
        // This check stays outside the msg block so that nonzero bytes 3-7 still set the warning
        // flag when only the summary is decoded.
        checkReservedBytes(frame, msg, 3);
        return "block download finished";
    }
    // Sub-commands 0-2 are the initiate, end and block responses; 3 has no meaning.
    switch (b & 3) {
        case 0:
            checkReservedBits(frame, msg, 0x18);
            crcSupportText(frame, msg);
            subCommand(msg, frame, "Server sub-command 0 (%s) - Initiate block download response",
                       0x03);
            parseObjectId(frame, msg);
            blockSizeText(4, frame, msg);
            checkReservedBytes(frame, msg, 5);
            return "OK";
        case 1:
            checkReservedBits(frame, msg, 0x1C);
            subCommand(msg, frame, "Server sub-command 1 (%s) - End Block download response", 0x03);
            checkReservedBytes(frame, msg, 1);
            return "OK, download finished";
        case 2:
            checkReservedBits(frame, msg, 0x1C);
            subCommand(msg, frame, "Server sub-command 2 (%s) - Block download response", 0x03);
            acknowledgedSequence(msg, frame);
            blockSizeText(2, frame, msg);
            checkReservedBytes(frame, msg, 3);
            return "download block response";
        default:
            // FLAG_ERROR is set before the msg test, so the row is marked as an error in a
            // summary-only decode as well.
            frame.flags |= FLAG_ERROR;
            subCommand(msg, frame, "Invalid server sub-command 3 (%s)", 0x03);
            return "badly formed block download response";
    }
}
