// Decoding of the frames of normal (expedited and segmented) SDO transfers,
// of aborts, and the pieces that several SDO frames share. The dispatch is
// in CANopenSdo.cpp, block transfers in SdoBlockDecoding.cpp.
#include "capture/Utils.h"
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenNode.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/ObjectDictionary.h"
#include "decoding/canopen/SdoAbortCodes.h"
#include "decoding/canopen/SdoFrame.h"

using namespace sdoframe;

// Reads the index from bytes 1-2 and the sub-index from byte 3. The object name is returned even
// when msg is null, because the summary texts are built from it.
wxString CANopenParser::parseObjectId(CanFrame& frame, ParsedMessage* msg) {
    const uint16_t index = getU16(frame.data + 1);
    const uint8_t subindex = frame.data[3];
    if (msg) {
        msg->newLine(1, 3, formatText("CANopen object identifier 0x%04x.0x%02x", index, subindex),
                     0);
        msg->appendFrag(1, 2, formatText("Object Index: 0x%04x", index), 0);
        msg->appendFrag(3, formatText("Object sub-index: 0x%02x", subindex), 0);
    }
    return sdoObjectName(frame, index, subindex);
}

wxString CANopenParser::sdoObjectName(const CanFrame& frame, uint16_t index, uint8_t subindex) {
    // The node number is the low 7 bits of the frame id; for example, id 0x581 gives node 1. A
    // known node supplies its own object names; otherwise the dictionary's default name is used.
    if (CANopenNode* node = findNode(frame.port, static_cast<int>(frame.id & 0x7F)))
        return node->objectName(index, subindex);
    // This builds the same key as objectKey(index, subindex), so the default name matches the one
    // the dictionary would make.
    return objectDefaultName((static_cast<uint32_t>(index) << 16) | subindex);
}

// When bit 0 is set, n (bits 2-3) counts the unused bytes of the four in bytes 4-7. For example,
// byte 0 of 0x4B has bit 0 set and n = 2, so the low 16 bits are shown as "0x%04x" on a line two
// bytes wide. When bit 0 is clear, all four bytes are shown as a value of unknown size.
wxString CANopenParser::parseSdoValue(CanFrame& frame, ParsedMessage* msg) {
    const uint8_t b = frame.data[0];
    const int n = (b >> 2) & 3;
    const uint32_t value = getU32(frame.data + 4);
    wxString text;
    if (!(b & 0x01)) {
        text = formatText("0x%08x", value);
        if (msg) msg->newLine(4, 4, "Object value (size unknown): " + text, 0);
        return text;
    }
    switch (n) {
        case 0:
            text = formatText("0x%08x", value);
            break;
        case 1:
            text = formatText("0x%06x", value & 0xFFFFFF);
            break;
        case 2:
            text = formatText("0x%04x", value & 0xFFFF);
            break;
        default:
            text = formatText("0x%02x", value & 0xFF);
            break;
    }
    if (msg) msg->newLine(4, 4 - n, "Object data value: " + text, 0);
    return text;
}

// bits lists the reserved bits for the command being decoded. Any one of them being set raises
// FLAG_WARNING, even with no msg.
void CANopenParser::checkReservedBits(CanFrame& frame, ParsedMessage* msg, uint8_t bits) {
    if (!(frame.data[0] & bits)) return;
    frame.flags |= FLAG_WARNING;
    if (msg)
        msg->appendFrag(0, formatText("Reserved bits (%s) should not be set", mask(frame, bits)),
                        1);
}

// Only bytes from first up to the smaller of Parser::signedLength(frame) - 1 and 7 are tested:
// with first 4 and length 6, only bytes 4 and 5 are tested. The line still spans from first to
// byte 7.
void CANopenParser::checkReservedBytes(CanFrame& frame, ParsedMessage* msg, int first) {
    const int length = Parser::signedLength(frame);
    bool set = false;
    for (int i = first; i < length && i <= 7; ++i) set = set || frame.data[i] != 0;
    if (set) {
        frame.flags |= FLAG_WARNING;
        if (msg) msg->newLine(first, 8 - first, "Reserved bytes, should be zero", 1);
    } else if (msg) {
        msg->newLine(first, 8 - first, "Reserved", 0);
    }
}

// Bit 1 marks an expedited transfer, bit 0 a size indication, and bits 2-3 (n) the unused bytes. n
// must be zero unless both bits 0 and 1 are set. For example, 0x2F is expedited with a size, n =
// 3, so it carries 4 - 3 = 1 byte.
wxString CANopenParser::parseSdoInitiate(CanFrame& frame, ParsedMessage* msg, bool fromServer) {
    const uint8_t b = frame.data[0];
    const bool expedited = (b & 0x02) != 0;
    const bool sized = (b & 0x01) != 0;
    const int n = (b >> 2) & 3;
    checkReservedBits(frame, msg, 0x10);
    if (n != 0 && !(expedited && sized)) {
        frame.flags |= FLAG_WARNING;
        if (msg)
            msg->appendFrag(0,
                            formatText("Data size field (%s) should be zero (not expidited "
                                       "with size)",
                                       mask(frame, 0x0C)),
                            1);
    }
    if (msg) {
        if (expedited) {
            if (sized)
                msg->appendFrag(0,
                                formatText("Data size (%s) indicates %d bytes of data passed",
                                           mask(frame, 0x0C), 4 - n),
                                0);
            msg->appendFrag(0, formatText("Expedited transfer (%s)", mask(frame, 0x02)), 0);
        } else {
            msg->appendFrag(0, formatText("Normal (non-exedited) transfer (%s)", mask(frame, 0x02)),
                            0);
        }
        msg->appendFrag(0,
                        formatText(sized ? "Message includes size information (%s)"
                                         : "Message does not include size information (%s)",
                                   mask(frame, 0x01)),
                        0);
    }
    const wxString name = parseObjectId(frame, msg);
    // An expedited transfer carries the value itself in bytes 4-7. The summary reads it from the
    // server as a reply ("is") and from the client as a write ("set ... to").
    if (expedited) {
        const wxString value = parseSdoValue(frame, msg);
        return fromServer ? name + " is " + value : "set " + name + " to " + value;
    }
    // In a normal initiate, bytes 4-7 hold the object size when bit 0 is set; when bit 0 is clear
    // they must be zero, or the frame is flagged with a warning.
    const uint32_t size = getU32(frame.data + 4);
    if (sized) {
        if (msg)
            msg->newLine(
                4, 4, formatText("Object size to download: %d bytes", static_cast<int32_t>(size)),
                0);
    } else if (size != 0) {
        frame.flags |= FLAG_WARNING;
        if (msg) msg->newLine(4, 4, "Reserved bytes should contain zeros", 1);
    }
    return fromServer ? wxString("start get data response") : "start set to " + name;
}

// Bit 4 is the toggle bit, bits 1-3 (n) count the unused bytes of the seven in bytes 1-7, and bit
// 0 marks the last segment. For example, byte 0 of 0x0B gives n = 5, so 2 bytes of data in the
// last segment.
wxString CANopenParser::parseSdoSegment(CanFrame& frame, ParsedMessage* msg, bool fromServer) {
    const uint8_t b = frame.data[0];
    const int n = (b >> 1) & 7;
    if (msg) {
        msg->appendFrag(0, formatText("Toggle bit (%s)", mask(frame, 0x10)), 0);
        if (n != 0)
            msg->appendFrag(0,
                            formatText("Data size (%s) indicates %d bytes of data passed",
                                       mask(frame, 0x0E), 7 - n),
                            0);
        else
            msg->appendFrag(0, formatText("Data size (%s) not specified", mask(frame, 0x0E)), 0);
        msg->appendFrag(0,
                        formatText((b & 0x01) ? "This is the last segment of this download (%s)"
                                              : "More data segments still to come (%s)",
                                   mask(frame, 0x01)),
                        0);
        // The data line starts at byte 1 and spans 7 - n bytes, so the unused tail is left out of
        // it.
        msg->newLine(1, 7 - n, "Message data", 0);
    }
    return fromServer ? "upload data" : "download data";
}

wxString CANopenParser::parseSdoInitiateNoData(CanFrame& frame, ParsedMessage* msg,
                                               bool fromServer) {
    // All of bits 0-4 are reserved here, and bytes 4-7 carry no value, so both are checked for
    // zeros.
    checkReservedBits(frame, msg, 0x1F);
    const wxString name = parseObjectId(frame, msg);
    checkReservedBytes(frame, msg, 4);
    return fromServer ? wxString("OK") : "get " + name;
}

wxString CANopenParser::parseSdoUploadRequest(CanFrame& frame, ParsedMessage* msg,
                                              bool fromServer) {
    // Only the toggle bit has meaning; bits 0-3 and bytes 1-7 are reserved.
    if (msg) msg->appendFrag(0, formatText("Toggle bit (%s)", mask(frame, 0x10)), 0);
    checkReservedBits(frame, msg, 0x0F);
    checkReservedBytes(frame, msg, 1);
    return fromServer ? "OK" : "get more data";
}

wxString CANopenParser::parseSdoAbort(CanFrame& frame, ParsedMessage* msg) {
    // Every abort raises FLAG_WARNING, whether or not the abort code is known.
    frame.flags |= FLAG_WARNING;
    // The command code is bits 5-7 of byte 0.
    const int cs = frame.data[0] >> 5;
    if (msg)
        msg->appendFrag(
            0, formatText("Command Code: %d (%s), Abort transfer", cs, mask(frame, 0xE0)), 1);
    checkReservedBits(frame, msg, 0x1F);
    const wxString name = parseObjectId(frame, msg);
    const wxString reason = sdoAbortText(frame);
    if (msg) msg->newLine(4, 4, "Abort code: " + reason, 0);
    return "SDO abort " + name + " reason: " + reason;
}

wxString CANopenParser::parseSdoInvalid(CanFrame& frame, ParsedMessage* msg) {
    // FLAG_ERROR is set for any command code that reaches here, with or without msg.
    frame.flags |= FLAG_ERROR;
    const int cs = frame.data[0] >> 5;
    if (msg)
        msg->appendFrag(0,
                        formatText("Command Code: %d (%s) is not a valid SDO command code", cs,
                                   mask(frame, 0xE0)),
                        2);
    return "Invalid SDO transfer type";
}

// Reads the abort code from bytes 4-7 and appends the known phrase. For example, 0x05040000
// becomes "0x05040000 (SDO protocol timed out)", and an unknown code shows as hex only.
wxString sdoAbortText(const CanFrame& frame) {
    const uint32_t code = getU32(frame.data + 4);
    wxString text = formatText("0x%08x", code);
    if (const char* reason = sdoAbortCodeText(code)) text += reason;
    return text;
}
