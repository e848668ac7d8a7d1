// SDO messages (client to server 0x600 + node, server to client 0x580 + node):
// the checks every SDO frame gets and the dispatch to the decoding of its
// command.
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/SdoCommandNames.h"
#include "decoding/canopen/SdoFrame.h"

using namespace sdoframe;

wxString CANopenParser::parseSdo(CanFrame& frame, ParsedMessage* msg) {
    // The direction picks the header wording, the summary prefix and the meaning of each command
    // specifier further on.
    const bool client = isClientFrame(frame);
    const int node = static_cast<int>(frame.id & 0x7F);
    if (msg)
        msg->newLine(-1, formatText("SDO message %s node %d", client ? "to" : "from", node), 0);
    // SDO is decoded only from data frames; a remote frame is flagged and goes no further.
    if (frame.type() != FRAME_DATA) {
        frame.flags |= FLAG_ERROR;
        if (msg)
            msg->newLine(0, "This is a remote request which doesn't make sense for SDO messages",
                         2);
        return "SDO message ID on remote request?";
    }
    const int length = Parser::signedLength(frame);
    // Without byte 0 there is no control byte to decode.
    if (length < 1) {
        frame.flags |= FLAG_ERROR;
        if (msg) msg->newLine("Invalid SDO message.  No data passed", 2);
        return "SDO with no data!";
    }
    // A short frame still goes on to be decoded, under a warning.
    if (length < 8) {
        frame.flags |= FLAG_WARNING;
        if (msg) msg->newLine("Badly formed SDO message.  Should be 8 bytes long", 1);
    }

    const wxString prefix = formatText(client ? "SDO->%d: " : "SDO<-%d: ", node);
    // Frames whose links carry a block-transfer bit go straight to block decoding, ahead of the
    // control byte line and the command switch.
    if (frame.links & LINK_BLOCK_UPLOAD) return prefix + parseSdoBlockUpload(frame, msg);
    if (frame.links & LINK_BLOCK_DOWNLOAD) return prefix + parseSdoBlockDownload(frame, msg);

    if (msg) addControlByteLine(frame, msg);
    // The command specifier is the top three bits of byte 0: 0x43 gives 2, 0x60 gives 3 and 0x80
    // gives 4.
    const int cs = frame.data[0] >> 5;
    const bool fromServer = !client;
    wxString summary;
    // The same specifier maps to a different decoding by direction. For example, 1 from the client
    // goes to parseSdoInitiate, while 1 from the server goes to parseSdoUploadRequest. The bool
    // argument passes on which side sent the frame.
    switch (cs) {
        case 0:
            summary = parseSdoSegment(frame, msg, fromServer);
            break;
        case 1:
            summary = client ? parseSdoInitiate(frame, msg, false)
                             : parseSdoUploadRequest(frame, msg, true);
            break;
        case 2:
            summary = client ? parseSdoInitiateNoData(frame, msg, false)
                             : parseSdoInitiate(frame, msg, true);
            break;
        case 3:
            summary = client ? parseSdoUploadRequest(frame, msg, false)
                             : parseSdoInitiateNoData(frame, msg, true);
            break;
        case 4:
            summary = parseSdoAbort(frame, msg);
            break;
        case 5:
            summary = client ? parseSdoBlockUpload(frame, msg) : parseSdoBlockDownload(frame, msg);
            break;
        case 6:
            summary = client ? parseSdoBlockDownload(frame, msg) : parseSdoBlockUpload(frame, msg);
            break;
        // With three bits, only 7 reaches this case.
        default:
            summary = parseSdoInvalid(frame, msg);
            break;
    }
    // Every result, the block paths included, begins with the direction and node prefix, such as
    // "SDO->5: ".
    return prefix + summary;
}

void CANopenParser::addControlByteLine(const CanFrame& frame, ParsedMessage* msg) {
    const uint8_t b = frame.data[0];
    msg->newLine(0, formatText("SDO control byte: 0x%02x (%s)", b, mask(frame, 0xFF)), 0);
    const int cs = b >> 5;
    if (const char* name = sdoCommandName(isClientFrame(frame), cs))
        msg->appendFrag(0, formatText("Command Code: %d (%s), %s", cs, mask(frame, 0xE0), name), 0);
}
