// Explicit messages on a connection that the DeviceNet decoder has seen
// opened: header, fragmentation protocol, service byte, class, instance and
// attribute fields, attribute values, error responses and the allocation of
// the predefined master/slave connection set.
#include <cstring>

#include "capture/Utils.h"
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/devicenet/CipTables.h"
#include "decoding/devicenet/DeviceNetNode.h"
#include "decoding/devicenet/DeviceNetParser.h"
#include "decoding/devicenet/ExplicitConnection.h"

namespace {

// Fields sit at fixed positions whatever the frame's length; a length field
// above 8 may put a value past the 8 stored bytes, and those read as 0.
int byteAt(const CanFrame& frame, int position) {
    // Negative positions read 0 as well.
    return (position >= 0 && position < 8) ? frame.data[position] : 0;
}

int u16At(const CanFrame& frame, int position) {
    // Low byte first: bytes 0x34 then 0x12 give 0x1234.
    return byteAt(frame, position) | (byteAt(frame, position + 1) << 8);
}

uint32_t u32At(const CanFrame& frame, int position) {
    // Two 16-bit halves, low half first: bytes 01 02 03 04 give 0x04030201.
    return uint32_t(u16At(frame, position)) | (uint32_t(u16At(frame, position + 2)) << 16);
}

// A copy of its own, so that two in one argument list cannot overwrite each
// other in bitMaskText's buffer.
struct MaskText {
    // Holds a fixed 9 bytes copied out of bitMaskText's buffer.
    char text[9];
};

MaskText maskText(int value, int mask) {
    // Returned by value, so each call's text stays intact after the next call to bitMaskText.
    MaskText result;
    memcpy(result.text, bitMaskText(static_cast<uint8_t>(value), static_cast<uint8_t>(mask)),
           sizeof result.text);
    return result;
}

}  // namespace

// For class 3, instance 1, attribute 5 this gives "class DeviceNet object, obj: 1, attrib: 5".
wxString attributePathText(int classId, int instance, int attribute) {
    return formatText("class %s, obj: %d, attrib: %d", cipClassName(classId), instance, attribute);
}

wxString DeviceNetParser::parseExplicit(CanFrame& frame, ParsedMessage* detail,
                                        ExplicitConnection& connection) {
    // A frame that is not on the request id is taken as coming from the server.
    const int source =
        connection.isRequestId(frame.id) ? connection.clientMac : connection.serverMac;
    // Tested against the response id on its own, so the two roles are settled independently.
    const int destination =
        connection.isResponseId(frame.id) ? connection.clientMac : connection.serverMac;
    const int b0 = frame.data[0];
    const int b1 = frame.data[1];
    // Bit 7 of the header byte means byte 1 is the fragmentation byte rather than the service
    // byte.
    const bool fragmented = b0 & 0x80;

    // A plain response reverses the arrow, so the client MAC always comes first: "client->server"
    // for a request, "client<-server" for a response.
    const wxString prefix = (!fragmented && (b1 & 0x80))
                                ? formatText("EXP %d<-%d: ", destination, source)
                                : formatText("EXP %d->%d: ", source, destination);
    // detail is null when only the summary is wanted, so every detail line in this file is
    // guarded.
    if (detail) {
        detail->newLine(-1, formatText("Explicit message from %d to %d", source, destination), 0);
        detail->newLine(
            0, formatText("Explicit message header byte: 0x%02x (%s)", b0, maskText(b0, 0xFF).text),
            0);
        detail->appendFrag(
            0,
            formatText(fragmented ? "Frag bit (%s), this is part of a fragmented message"
                                  : "Frag bit (%s), this is not a fragmented message",
                       maskText(b0, 0x80).text),
            0);
        detail->appendFrag(0, formatText("Transaction ID field: (%s)", maskText(b0, 0x40).text), 0);
        // The low six bits of the header byte hold the MAC ID.
        detail->appendFrag(0, formatText("MAC ID %d (%s)", b0 & 0x3F, maskText(b0, 0x3F).text), 0);
    }
    if (fragmented) return prefix + explicitFragment(frame, detail);
    return prefix + explicitService(frame, detail, connection, source, destination);
}

wxString DeviceNetParser::explicitFragment(CanFrame& frame, ParsedMessage* detail) {
    const int b1 = frame.data[1];
    // Two top bits always give a type of 0-3, which keeps kTypeTexts[type] in range.
    const int type = b1 >> 6;
    const int count = b1 & 0x3F;
    const int length = signedLength(frame);
    static const char* const kTypeTexts[4] = {
        "Fragment type %d (%s) - First fragment", "Fragment type %d (%s) - Middle fragment",
        "Fragment type %d (%s) - Last fragment", "Fragment type %d (%s) - Acknowledge"};
    if (detail) {
        detail->newLine(
            1, formatText("Fragmentation protocol byte 0x%02x (%s)", b1, maskText(b1, 0xFF).text),
            0);
        detail->appendFrag(1, formatText(kTypeTexts[type], type, maskText(b1, 0xC0).text), 0);
        // An acknowledge gets no count line, yet its count is still passed to fragmentAcknowledge
        // for the summary.
        if (type != 3)
            detail->appendFrag(
                1, formatText("Fragment count %d (%s)", count, maskText(b1, 0x3F).text), 0);
    }

    wxString text;
    // A first fragment must count 0, or 0x3F when it is the only one; any other count is warned
    // and still summarised.
    if (type == 0) {
        if (count == 0) {
            text = "First fragmented data segment";
        } else if (count == 0x3F) {
            if (detail)
                detail->appendFrag(
                    1, "Fragment count of 0x3F indicates this is the only fragment in message", 0);
            text = "First and only fragmented data segment";
        } else {
            frame.flags |= FLAG_WARNING;
            if (detail) detail->appendFrag(1, "Illegal fragment count for first fragment.", 1);
            text = formatText("First fragmented segment with bad count value %d", count);
        }
    } else if (type == 1) {
        text = formatText("Fragment %d", count);
    } else if (type == 2) {
        text = formatText("Last Fragment %d", count);
    } else {
        // An acknowledge returns its own text and gets no fragment data line.
        return fragmentAcknowledge(frame, detail, count);
    }
    // The fragment data line starts at byte 2, right after the fragmentation byte.
    if (detail) detail->newLine(2, length, "Fragment data", 0);
    return text;
}

wxString DeviceNetParser::fragmentAcknowledge(CanFrame& frame, ParsedMessage* detail, int count) {
    // Byte 2 carries the acknowledge status; a frame too short to have it is an error, not just a
    // warning.
    if (signedLength(frame) < 3) {
        frame.flags |= FLAG_ERROR;
        if (detail)
            detail->newLine("Invalid Explicit message.  Fragmentation ACK byte missing.", 2);
        return "Bad format, missing frag protocol ACK byte";
    }
    const int status = frame.data[2];
    // Only 0 and 1 are valid; 2 gives a warning and the invalid-status summary.
    if (status > 1) {
        frame.flags |= FLAG_WARNING;
        if (detail)
            detail->newLine(2, formatText("Fragment ACK code %d - Invalid code", status), 1);
        return formatText("Fragment ack for %d, with invalid status byte.", count);
    }
    const char* statusWord = status == 0 ? "OK" : "TOO MUCH DATA";
    if (detail) detail->newLine(2, formatText("Fragment ACK code %d - %s", status, statusWord), 0);
    return formatText("Fragment ack for %d, status %s", count, statusWord);
}

wxString DeviceNetParser::explicitService(CanFrame& frame, ParsedMessage* detail,
                                          ExplicitConnection& connection, int sourceMac,
                                          int destinationMac) {
    const int b1 = frame.data[1];
    // Low seven bits are the service code; bit 7 is the request/response bit.
    const int service = b1 & 0x7F;
    const bool response = b1 & 0x80;
    const char* word = response ? "response" : "request";
    if (detail) {
        detail->newLine(1, formatText("Service field 0x%02x (%s)", b1, maskText(b1, 0xFF).text), 0);
        detail->appendFrag(
            1, formatText("R/R field (%s) - This is a %s message", maskText(b1, 0x80).text, word),
            0);
        detail->appendFrag(1,
                           formatText("Service code %d (%s) - %s", service, maskText(b1, 0x7F).text,
                                      cipServiceName(service)),
                           0);
    }

    // p is the next byte to decode: requests move it past class and instance, responses keep it at
    // byte 2 where their data starts.
    int p = 2;
    int classId = 0;
    int instance = 0;
    if (!response) {
        // With class16 and instance16 both false, the class is byte 2, the instance byte 3 and p
        // ends at 4; with both set, p ends at 6.
        const int classWidth = connection.class16 ? 2 : 1;
        classId = classWidth == 2 ? u16At(frame, p) : byteAt(frame, p);
        // Kept on the connection because a response carries no path; explicitAllocation checks
        // lastClass when a response comes in.
        connection.lastClass = classId;
        if (detail)
            detail->newLine(p, classWidth,
                            formatText("Class 0x%04x (%s)", classId, cipClassName(classId)), 0);
        p += classWidth;
        const int instanceWidth = connection.instance16 ? 2 : 1;
        instance = instanceWidth == 2 ? u16At(frame, p) : byteAt(frame, p);
        connection.lastInstance = instance;
        if (detail) detail->newLine(p, instanceWidth, formatText("Instance 0x%04x", instance), 0);
        p += instanceWidth;
    }

    switch (service) {
        case 0x0E:
        case 0x10: {
            // A Get Attribute Single response carries its value from byte 2; a Set Attribute
            // Single response is summed up as OK.
            if (response)
                return service == 0x0E ? "Value: " + attributeValueText(frame, detail, p)
                                       : wxString("OK");
            const int attribute = byteAt(frame, p);
            connection.lastAttribute = attribute;
            if (detail) detail->newLine(p, formatText("Attrib 0x%02x", attribute), 0);
            const wxString path = attributePathText(classId, instance, attribute);
            if (service == 0x0E) return "Get " + path;
            // The value to set starts right after the attribute byte.
            return "Set " + path + " to " + attributeValueText(frame, detail, p + 1);
        }
        case 0x14: {
            // The code is at bytes 2-3 even in a request; only the line moves.
            const int code = u16At(frame, 2);
            const wxString text = formatText("Error 0x%04x - ", code) + statusText(code);
            // Every error response marks the frame with a warning, request or not.
            frame.flags |= FLAG_WARNING;
            if (detail) detail->newLine(p, 2, text, 1);
            return text;
        }
        case 0x17:
            return "No Op service";
        case 0x4B:
            return explicitAllocation(frame, detail, connection, response, p, sourceMac,
                                      destinationMac);
        default:
            // Other services give an empty summary, so parseExplicit returns only the prefix.
            return wxEmptyString;
    }
}

wxString DeviceNetParser::explicitAllocation(CanFrame& frame, ParsedMessage* detail,
                                             ExplicitConnection& connection, bool response,
                                             int position, int sourceMac, int destinationMac) {
    // Only the DeviceNet object (class 3) allocates the predefined set; a
    // response goes by the class of the last request on its connection.
    if (connection.lastClass != 3) return wxEmptyString;
    // The request/response bit picks the last word of the summary.
    const wxString text =
        wxString("Allocate Master/Slave connection set ") + (response ? "response" : "request");
    if (!response) {
        // The choice byte sits right after the class and instance path.
        const int choice = byteAt(frame, position);
        if (detail) {
            detail->newLine(
                position,
                formatText("Allocation choice 0x%02x: %s", choice, maskText(choice, 0xFF).text), 0);
            // Bits are listed from 7 down: choice 0x03 lists "poll" and then "explicit".
            for (int bit = 7; bit >= 0; --bit)
                if (choice & (1 << bit))
                    detail->appendFrag(position,
                                       formatText("%s (%s)", allocationChoiceBitName(bit),
                                                  maskText(choice, 1 << bit).text),
                                       0);
        }
        // Kept on the requesting node under the destination MAC (0-63), so the response, with
        // source and destination swapped, finds it again.
        DeviceNetNode::find(sourceMac)->allocationChoice[destinationMac & 0x3F] = choice;
        return text;
    }
    // Responses have no path, so the body format sits at byte 2.
    const int bodyFormat = frame.data[2];
    if (detail) detail->newLine(2, formatText("Message body format: %d", bodyFormat), 0);
    // The master asked for the explicit connection of the set.
    if (DeviceNetNode::find(destinationMac)->allocationChoice[sourceMac & 0x3F] & 1)
        ExplicitConnection::createPredefinedSet(destinationMac, sourceMac, bodyFormat);
    // The response summary is the same whether or not the predefined set was created.
    return text;
}

wxString DeviceNetParser::attributeValueText(const CanFrame& frame, ParsedMessage* detail,
                                             int position) {
    // n counts the bytes from position to the frame's length: length 6 at position 5 gives one
    // byte, length 8 at position 4 gives a 32-bit value.
    const int n = signedLength(frame) - position;
    if (n <= 0) return wxEmptyString;
    wxString text;
    if (n == 1) {
        const int value = byteAt(frame, position);
        text = formatText("0x%02x (%d)", value, value);
    } else if (n <= 3) {
        const int value = u16At(frame, position);
        text = formatText("0x%04x (%d)", value, value);
    } else {
        const uint32_t value = u32At(frame, position);
        // Shown as hex and as signed decimal, so 0xFFFFFFFF also reads -1.
        text = formatText("0x%08x (%d)", value, static_cast<int32_t>(value));
    }
    // The detail line covers all n bytes, even when the value uses fewer.
    if (detail) detail->newLine(position, n, "Value: " + text, 0);
    return text;
}
