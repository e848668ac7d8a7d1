// Network management and SYNC messages.
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenNames.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/SummaryText.h"

wxString CANopenParser::parseNmt(CanFrame& frame, ParsedMessage* detail) {
    // NMT is chosen by identifier 0 alone; the length decides how much of the frame can be read.
    const int length = signedLength(frame);
    if (detail) detail->newLine(-1, "CANopen Network Management message", 0);
    // Byte 0 is the command and byte 1 the node. With fewer than two bytes the frame is flagged,
    // and no further lines are added.
    if (length < 2) {
        frame.flags |= FLAG_ERROR;
        if (detail) detail->newLine(0, length, "Not enough data.  Should contain two bytes", 2);
        return "NMT - with missing data!";
    }
    // Extra bytes only warn, and decoding goes on with the first two.
    if (length > 2) frame.flags |= FLAG_WARNING;

    const int command = frame.data[0];
    const char* name = nmtCommandName(command);
    int commandStyle = 0;
    // An unknown command still decodes; it is shown as "Unknown Service" in error style, and the
    // frame gets an error flag.
    if (!name) {
        name = "Unknown Service";
        frame.flags |= FLAG_ERROR;
        commandStyle = 2;
    }

    const int node = frame.data[1];
    const char* note = nullptr;
    int nodeStyle = 0;
    // Node 0 addresses every node. Values 128-255 lie past the 7-bit node range, so they only
    // warn.
    if (node == 0) {
        note = "all nodes";
    } else if (node > 127) {
        note = "illegal node";
        frame.flags |= FLAG_WARNING;
        nodeStyle = 1;
    }

    if (detail) {
        detail->newLine(0, formatText("NMT service code %d: %s", command, name), commandStyle);
        if (note)
            detail->newLine(1, formatText("Node number %d (%s)", node, note), nodeStyle);
        else
            detail->newLine(1, formatText("Node number %d", node), 0);
        if (length > 2)
            detail->newLine(2, length, "Unexpected extra data. (only two bytes expected)", 1);
    }

    // For example, data {1, 5} gives "NMT: Start Remote Node - node 5", and {129, 0} gives "NMT:
    // Reset Node - all nodes".
    SummaryText summary;
    summary.add("NMT: ").add(name);
    if (note)
        summary.add(" - ").add(note);
    else
        summary.add(" - node ").addInt(node);
    return summary.str();
}

// A SYNC frame should be a data frame without data: a remote frame is an error, and any data bytes
// only warn.
wxString CANopenParser::parseSync(CanFrame& frame, ParsedMessage* detail) {
    if (detail) detail->newLine(-1, "Standard CANopen SYNC message", 0);
    if (signedType(frame) == FRAME_REMOTE) {
        frame.flags |= FLAG_ERROR;
        if (detail) detail->newLine(0, "This is a remote request, should be a data message", 2);
        return "Remote request with SYNC message ID?";
    }
    const int length = signedLength(frame);
    if (length != 0) {
        frame.flags |= FLAG_WARNING;
        if (detail) detail->newLine(0, length, "Unexpected data passed with SYNC message", 1);
    }
    return "SYNC";
}
