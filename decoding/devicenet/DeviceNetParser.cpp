/*
 * Turns 11-bit DeviceNet data frames into a summary text and, when a ParsedMessage is passed, its
 * detail lines, flagging some frames as errors or warnings. parse first asks the
 * ExplicitConnection registry whether the identifier belongs to an opened connection, then sorts
 * the rest by message group. Unconnected open and close messages feed the registries: an open
 * request stores its byte 3 in the client's DeviceNetNode, the server's open response reads it
 * back to build a connection, and a close request removes one. A response therefore decodes right
 * only after its request has been decoded.
 */
#include "decoding/devicenet/DeviceNetParser.h"

#include "capture/Utils.h"
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/devicenet/CipTables.h"
#include "decoding/devicenet/DeviceNetNode.h"
#include "decoding/devicenet/ExplicitConnection.h"

namespace {

// Group 4 identifiers carry a 6-bit message ID; for example identifier 0x7EC gives 0x2C, the comm
// faulted response.
wxString groupFourText(int messageId) {
    switch (messageId) {
        case 0x2C:
            return "Comm faulted response message";
        case 0x2D:
            return "Comm faulted request message";
        case 0x2E:
            return "Offline ownership response message";
        case 0x2F:
            return "Offline ownership request message";
        default:
            return formatText("Type 4 DeviceNet message with id %d", messageId);
    }
}

}  // namespace

wxString DeviceNetParser::parse(CanFrame& frame, ParsedMessage* detail) {
    // Remote and other non-data frames, and any frame with a 29-bit identifier, get plainDecode
    // instead.
    if (signedType(frame) != FRAME_DATA || (frame.id & ID_EXTENDED))
        return plainDecode(frame, detail);

    // Before the group: a frame on a known connection is an explicit message
    // whatever group its identifier falls in.
    if (ExplicitConnection* connection = ExplicitConnection::find(frame))
        return parseExplicit(frame, detail, *connection);

    const uint32_t id = frame.id;
    // Bit 10 clear means group 1, whose message ID is bits 6-9: identifier 0x1C5 gives (0x1C5 >>
    // 6) & 0xF = 7.
    if ((id & 0x400) == 0) return formatText("Type 1 DeviceNet message, %d", int((id >> 6) & 0xF));
    // Bits 10-9 equal to binary 10 mean group 2, with the MAC ID in bits 3-8 and the message ID in
    // bits 0-2; message ID 7 is the duplicate MAC check, so identifier 0x5BF comes from node
    // (0x5BF >> 3) & 0x3F = 55.
    if ((id & 0x600) == 0x400) {
        const int messageId = id & 7;
        if (messageId == 7) return parseDupMacCheck(frame, detail);
        return formatText("Type 2 DeviceNet message, %d", messageId);
    }
    if ((id & 0x7C0) == 0x7C0) return groupFourText(id & 0x3F);
    // What is left is group 3: message ID in bits 6-8, source MAC in bits 0-5; identifier 0x7AC
    // gives message 6, an unconnected request, from node 44.
    const int messageId = (id >> 6) & 7;
    if (messageId == 5) return parseUnconnected(frame, detail, false);
    if (messageId == 6) return parseUnconnected(frame, detail, true);
    return formatText("Type 3 DeviceNet message, msg id %d", messageId);
}

ParsedMessage* DeviceNetParser::parseDetail(CanFrame& frame) {
    // The copy is taken before decoding, as in the base decoder.
    auto* msg = new ParsedMessage(frame);
    parse(frame, msg);
    return msg;
}

void DeviceNetParser::relatedMessages(int32_t, wxArrayInt& out) {
    out.Empty();
}

wxString DeviceNetParser::parseDupMacCheck(CanFrame& frame, ParsedMessage* detail) {
    const int mac = (frame.id >> 3) & 0x3F;
    const int length = signedLength(frame);
    if (detail) detail->newLine(-1, formatText("Duplicate ID check message from node %d", mac), 0);
    // Seven bytes are needed: the port byte, a 16-bit vendor ID and a 32-bit serial number (1 + 2
    // + 4).
    if (length < 7) {
        frame.flags |= FLAG_ERROR;
        if (detail) detail->newLine(0, length, "Invalid data, 7 bytes required.", 2);
        return "Duplicate ID check with missing data";
    }
    if (detail) {
        const uint8_t b0 = frame.data[0];
        // Bit 7 of byte 0 tells a response from a request; its low 7 bits are the physical port
        // number.
        detail->newLine(0,
                        formatText("R/R code (%s), Dupliciate ID %s node %d", bitMaskText(b0, 0x80),
                                   (b0 & 0x80) ? "response to" : "request from", mac),
                        0);
        detail->newLine(
            0, formatText("Physical port number %d (%s)", b0 & 0x7F, bitMaskText(b0, 0x7F)), 0);
        detail->newLine(1, 2, formatText("Vendor ID: 0x%04x", getU16(frame.data + 1)), 0);
        detail->newLine(3, 4, formatText("Serial number: 0x%08x", getU32(frame.data + 3)), 0);
    }
    return formatText("Node %d - Duplicate ID check", mac);
}

wxString DeviceNetParser::parseUnconnected(CanFrame& frame, ParsedMessage* detail, bool request) {
    const int source = frame.id & 0x3F;
    // Source from the identifier, destination from the low 6 bits of data byte 0: identifier 0x7AC
    // with byte 0 equal to 0x14 reads as node 44 to node 20.
    const int destination = frame.data[0] & 0x3F;
    const wxString summaryText = formatText("Unconnected Explicit %s from %d to %d",
                                            request ? "Request" : "Response", source, destination);
    if (detail) {
        detail->newLine(-1, formatText("Unconnected explicit message from %d", source), 0);
        detail->newLine(0,
                        formatText("Destination MAC address 0x%02x (%s)", destination,
                                   bitMaskText(destination, 0x7F)),
                        0);
        // Only the detail looks at the fragment bit; a summary decode of the
        // same frame still reads the service byte below.
        if (frame.data[0] & 0x80) {
            detail->newLine(1, signedLength(frame), "Fragmented message (not yet handled)", 1);
            return summaryText;
        }
    }

    // The service byte's own response bit, not the message ID, says whether
    // an open or close is a request.
    const int service = frame.data[1] & 0x7F;
    const bool response = frame.data[1] & 0x80;
    const char* word = response ? "response" : "request";
    switch (service) {
        case 0x14:
            frame.flags |= FLAG_WARNING;
            // Bytes 2-3 hold the CIP status word that statusText turns into text.
            return "Error response: " + statusText(getU16(frame.data + 2));
        case 0x4B:
            // A response creates the connection, or moves an equal one to the head; a request
            // records byte 3 under the server's MAC ID in the client's node, where the later
            // response finds it. A response whose request was never decoded reads 0 there.
            if (response)
                ExplicitConnection::createFromOpenResponse(frame);
            else
                DeviceNetNode::find(source)->openRequest[destination] = frame.data[3];
            return formatText("Open Explicit Message %s", word);
        case 0x4C:
            // Only a close request removes a connection; a close response changes nothing.
            if (!response) ExplicitConnection::close(frame);
            return formatText("Close Explicit Message %s", word);
        // Services other than error, open and close give only the summary built above.
        default:
            return summaryText;
    }
}

wxString DeviceNetParser::statusText(int code) {
    // A status known as a whole word wins; otherwise the low byte is the general status and the
    // high byte the additional code, which is left out when it is 0xFF. For example 0x1E05, when
    // not known whole, gives the text for general status 0x05 followed by ", Additional info:
    // 0x1E".
    if (const char* whole = cipWholeStatusText(code)) return whole;
    const int general = code & 0xFF;
    const int additional = (code >> 8) & 0xFF;
    const char* text = cipGeneralStatusText(general);
    wxString result = text ? wxString(text) : formatText("General error 0x%02x", general);
    if (additional != 0xFF) result += formatText(", Additional info: 0x%02x", additional);
    return result;
}
