// SDO messages (client to server 0x600 + node, server to client 0x580 + node).
#include "decoding/canopen/CANopenParser.h"

wxString CANopenParser::parseSdo(CanFrame& frame, ParsedMessage* detail) {
    // SDO frames are not decoded in full yet: they read as plain CAN.
    return plainDecode(frame, detail);
}
