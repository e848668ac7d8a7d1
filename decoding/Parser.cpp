/*
 * Holds the base decoder's plain CAN decoding. The frame type and length are packed into the
 * frame's flags and are read back as signed numbers. plainDecode turns them into a one-line
 * summary and, when it is given a ParsedMessage, also adds ID and length lines to it. parseDetail
 * runs parse with a fresh detail and summary runs it with none, so both take the same path and set
 * the same flag bits. relatedMessages here links a frame only to itself.
 */
#include "decoding/Parser.h"

#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"

int Parser::signedType(const CanFrame& frame) {
    // Bits 0-3 are read as a signed 4-bit number: a raw 9 gives -7, while a raw 3 stays 3.
    const int t = static_cast<int>(frame.flags & 0xF);
    return t >= 8 ? t - 16 : t;
}

int Parser::signedLength(const CanFrame& frame) {
    // Bits 4-8 are read as a signed 5-bit number: a raw 20 gives -12, while a raw 8 stays 8. Any
    // raw field of 16-31 therefore comes out negative, and plainDecode treats that as an error.
    const int l = static_cast<int>((frame.flags >> 4) & 0x1F);
    return l >= 16 ? l - 32 : l;
}

wxString Parser::parse(CanFrame& frame, ParsedMessage* detail) {
    return plainDecode(frame, detail);
}

// The caller owns the returned message, which is allocated with new.
ParsedMessage* Parser::parseDetail(CanFrame& frame) {
    // The copy is taken before decoding: flag bits set while decoding land
    // on the caller's frame, not on the copy.
    auto* msg = new ParsedMessage(frame);
    // The summary string is dropped; what remains is the detail lines and the flag bits set on
    // frame.
    parse(frame, msg);
    return msg;
}

// Without tracking, the only related frame is the one asked about.
void Parser::relatedMessages(int32_t index, wxArrayInt& out) {
    out.Empty();
    out.Add(index);
}

namespace {
void addIdAndLengthLines(const CanFrame& frame, int type, int length, ParsedMessage* detail) {
    // ID_EXTENDED picks the 29-bit or the 11-bit display, and each mask keeps only the identifier
    // bits of that form.
    if (frame.id & ID_EXTENDED)
        detail->newLine(
            -1, formatText("CAN message ID (extended 29-bit ID): 0x%08x", frame.id & 0x1FFFFFFF),
            0);
    else
        detail->newLine(
            -1, formatText("CAN message ID (standard 11-bit ID): 0x%03x", frame.id & 0x7FF), 0);

    wxString text;
    if (type == FRAME_REMOTE)
        text = "No data passed with remote messages";
    else if ((frame.flags & FLAG_LENGTH_MASK) == 0)
        text = "No data passed with message";
    else
        text = formatText("Message contains %d bytes of data", length);
    // The length line spans the data bytes from byte 0 onward, length of them.
    detail->newLine(0, length, text, 0);
}

// Each byte becomes five characters, such as "0xAB ", so buf holds exactly 8 bytes plus one spare,
// and the caller keeps length within 0-8. For example, data {0x12, 0xF0} with length 2 gives "0x12
// 0xF0 ", with its trailing space.
wxString hexBytes(const CanFrame& frame, int length) {
    static const char digits[] = "0123456789ABCDEF";
    char buf[8 * 5 + 1];
    char* p = buf;
    for (int i = 0; i < length; ++i) {
        *p++ = '0';
        *p++ = 'x';
        *p++ = digits[frame.data[i] >> 4];
        *p++ = digits[frame.data[i] & 0xF];
        *p++ = ' ';
    }
    // The string is built from the used part of buf only, so no terminator is written.
    return wxString(buf, p - buf);
}
}  // namespace

wxString Parser::plainDecode(CanFrame& frame, ParsedMessage* detail) {
    const int type = signedType(frame);
    const int length = signedLength(frame);
    wxString summaryText;
    switch (type) {
        case FRAME_DATA:
            // A data frame may carry 0-8 bytes. Anything else, including a negative length, is
            // flagged, and no bytes are shown.
            if (length > 8 || length < 0) {
                frame.flags |= FLAG_ERROR;
                summaryText = formatText("ERROR: CAN frame with %d bytes of data", length);
            } else {
                summaryText = hexBytes(frame, length);
            }
            // The ID and length lines are added for a bad length too.
            if (detail) addIdAndLengthLines(frame, type, length, detail);
            return summaryText;
        case FRAME_REMOTE:
            if (detail) addIdAndLengthLines(frame, type, length, detail);
            return "Remote request";
        case FRAME_ERROR:
            frame.flags |= FLAG_ERROR;
            // A short error frame returns before any detail lines, because bytes 0 and 1, which
            // hold the counters, are not there.
            if (length < 2) return "CAN Error frame";
            if (detail) {
                detail->newLine(-1, "Message ID field isn't used on error frames", 0);
                detail->newLine(0, "New value for transmit error counter", 0);
                detail->newLine(1, "New value for receive error counter", 0);
            }
            return formatText("Error counter info - Tx: %d, Rx: %d", frame.data[0], frame.data[1]);
        // Any other type value, negative ones included, is unknown.
        default:
            frame.flags |= FLAG_ERROR;
            return formatText("Unknown frame type: %d", type);
    }
}
