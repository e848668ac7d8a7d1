// Emergency (EMCY) messages.
#include "capture/Utils.h"
#include "decoding/FormatText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenNames.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/SummaryText.h"

wxString CANopenParser::parseEmergency(CanFrame& frame, ParsedMessage* detail) {
    // The node id is the low 7 bits of the identifier; the emergency function code sits above
    // them.
    const int nodeId = static_cast<int>(frame.id & 0x7F);
    SummaryText summary;
    summary.add("EMCY.").addInt(nodeId).add(": ");
    // findNode creates the node on first use, so a null here means it could not be had for this
    // port and id.
    CANopenNode* node = findNode(frame.port, nodeId);
    if (!node) return summary.add("Error locating node").str();

    if (detail) detail->newLine(-1, formatText("Emergency message from node %d", nodeId), 1);
    if (signedType(frame) == FRAME_REMOTE) {
        frame.flags |= FLAG_ERROR;
        if (detail) detail->newLine(0, "Remote request to emergency object is not valid", 2);
        return summary.add("Remote request to emergency object?").str();
    }
    const int length = signedLength(frame);
    // Lengths 3-7 still hold the error code and the register, so they are decoded under a warning;
    // below 3 the decode stops after the error line.
    if (length < 8) {
        const bool tooShort = length < 3;
        frame.flags |= tooShort ? FLAG_ERROR : FLAG_WARNING;
        if (detail)
            detail->newLine(0, length, "Emergency messages should have 8 bytes of data",
                            tooShort ? 2 : 1);
        if (tooShort) return summary.add("Badly formed emergency message").str();
    }

    const uint16_t code = getU16(frame.data);
    const uint8_t reg = frame.data[2];
    // Any nonzero code marks the frame as a warning even though it decodes fully; only code 0
    // leaves the flags alone.
    if (code != 0) frame.flags |= FLAG_WARNING;
    const wxString text = node->emergencyText(code, reg);

    if (detail) {
        detail->newLine(0, 2, formatText("Emergency error code: 0x%04x - ", code) + text, 0);
        detail->newLine(2, formatText("Error register: 0x%02x (%s)", reg, bitMaskText(reg, 0xFF)),
                        0);
        // Each set bit of the register adds one fragment to the register line. For example, reg
        // 0x81 adds bit 0 (Generic Error) and bit 7 (Manufacturer Specific).
        for (int bit = 0; bit < 8; ++bit) {
            const uint8_t mask = static_cast<uint8_t>(1u << bit);
            if (reg & mask)
                detail->appendFrag(2,
                                   formatText("Bit %d set (%s) - %s", bit, bitMaskText(mask, mask),
                                              errorRegisterBitName(bit)),
                                   0);
        }
        // Bytes 3 onward go to the node to decode; the base node type adds nothing.
        if (length > 3) {
            detail->newLine(3, length, "Manufacturer specific error information", 0);
            node->manufacturerDetail(&frame, detail);
        }
    }
    return summary.add(text).str();
}
