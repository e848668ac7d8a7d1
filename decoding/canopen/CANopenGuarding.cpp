// Node guarding requests and responses, and boot-up messages.
#include "capture/Utils.h"
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenNames.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/SummaryText.h"

wxString CANopenParser::parseGuarding(CanFrame& frame, ParsedMessage* detail) {
    const int node = static_cast<int>(frame.id & 0x7F);
    // A remote frame is taken as the request and a data frame as the node's answer.
    const bool request = signedType(frame) == FRAME_REMOTE;
    if (detail)
        detail->newLine(
            -1, formatText("Node guarding message %s node %d", request ? "to" : "from", node), 0);
    SummaryText summary;
    summary.add(request ? "GUARD->" : "GUARD<-").addInt(node).add(": ");

    if (request) {
        if (detail) detail->newLine(0, "Request for node guarding information", 0);
        return summary.add("Node guarding request").str();
    }
    const int length = signedLength(frame);
    // A data answer with no byte is an error; the header line has already been added by then.
    if (length < 1) {
        frame.flags |= FLAG_ERROR;
        if (detail)
            detail->newLine("No data passed.  Node guarding messages require 1 byte of data", 2);
        return summary.add("Badly formed node guard response").str();
    }

    const uint8_t b = frame.data[0];
    if (detail)
        detail->newLine(
            0, formatText("Node guarding state information: 0x%02x (%s)", b, bitMaskText(b, 0xFF)),
            0);
    // A zero state byte is read as a boot-up message rather than a state answer.
    if (b == 0) {
        if (detail) detail->appendFrag(0, "zero byte indicates boot-up message", 0);
        summary.add("Boot-up message");
    } else {
        // The toggle bit is shown, not checked against the previous answer.
        if (detail) detail->appendFrag(0, formatText("Toggle bit (%s)", bitMaskText(b, 0x80)), 0);
        // The low 7 bits hold the state, and bit 7 is the toggle. For example, b = 0x85 has the
        // toggle set and state 5, which names "Operational".
        const int state = b & 0x7F;
        // nodeStateName has names only for 4, 5 and 127; any other state is flagged as an error.
        if (const char* name = nodeStateName(state)) {
            if (detail)
                detail->appendFrag(
                    0, formatText("Node state %d (%s) - %s", state, bitMaskText(b, 0x7F), name), 0);
            summary.add("node is ").add(name);
        } else {
            frame.flags |= FLAG_ERROR;
            if (detail)
                detail->appendFrag(
                    0,
                    formatText("Node state %d (%s) - Invalid state", state, bitMaskText(b, 0x7F)),
                    2);
            summary.add("Badly formed node guard response");
        }
    }
    // Extra bytes are checked after byte 0 is decoded, so the state is still shown and only a
    // warning is added.
    if (length > 1) {
        frame.flags |= FLAG_WARNING;
        if (detail) detail->newLine(1, length, "Unexpected data passed with guard message", 1);
    }
    return summary.str();
}
