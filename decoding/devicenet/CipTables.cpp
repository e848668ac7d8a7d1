/*
 * Maps CIP code numbers to constant texts through small code/text tables searched in order. Class
 * and service names fall back to "Unknown". The two status lookups return null so the caller can
 * show the number itself, and allocation-choice names are indexed directly by bit number.
 */
#include "decoding/devicenet/CipTables.h"

#include <cstddef>

namespace {

// One table row: a code and a string literal, so the texts live for the whole program.
struct CodeText {
    int code;
    const char* text;
};

// clang-format off
const CodeText kClassNames[] = {
    {1, "Identity object"},
    {2, "Message router object"},
    {3, "DeviceNet object"},
    {4, "Assembly object"},
    {5, "Connection object"},
    {6, "Connection Manager object"},
    {7, "Register object"},
    {15, "Parameter object"},
    {100, "Quelta Error log"},
    {101, "Quelta file info"},
    {102, "Quelta ZQW info"},
};

// Codes without a row, such as 0x0B, 0x0C, 0x0F, 0x12 and 0x13, come out as "Unknown".
const CodeText kServiceNames[] = {
    {0x01, "Get Attribute All"},
    {0x02, "Set Attribute All"},
    {0x03, "Get Attribute List"},
    {0x04, "Set Attribute List"},
    {0x05, "Reset"},
    {0x06, "Start"},
    {0x07, "Stop"},
    {0x08, "Create"},
    {0x09, "Delete"},
    {0x0A, "Multiple Service Packet"},
    {0x0D, "Apply Attributes"},
    {0x0E, "Get Attribute Single"},
    {0x10, "Set Attribute Single"},
    {0x11, "Find next object instance"},
    {0x14, "Error response"},
    {0x15, "Restore"},
    {0x16, "Save"},
    {0x17, "No Operation"},
    {0x18, "Get Member"},
    {0x19, "Set Member"},
    {0x1A, "Insert Member"},
    {0x1B, "Remove Member"},
    {0x4B, "Allocate Master/Slave connection set"},
    {0x4C, "Close connection"},
};

// Whole status words: additional code in the high byte, general status low.
const CodeText kWholeStatusTexts[] = {
    {0x0102, "Group select resource not supported"},
    {0x0120, "Group select field out of range"},
    {0x0202, "Server out of connections"},
    {0x0220, "Client source message ID invalid"},
    {0x0302, "Server out of message IDs"},
    {0x0402, "Duplicate client source message ID"},
};

// 0x00, 0x23, 0x24 and everything above 0x2A have no text.
const CodeText kGeneralStatusTexts[] = {
    {0x01, "Connection failure"},
    {0x02, "Resource Unavailable"},
    {0x03, "Invalid parameter value"},
    {0x04, "Path segment error"},
    {0x05, "Path destination unknown"},
    {0x06, "Partial transfer"},
    {0x07, "Connection lost"},
    {0x08, "Service not supported"},
    {0x09, "Invalid attribute value"},
    {0x0A, "Attribute list error"},
    {0x0B, "Already in requested mode/state"},
    {0x0C, "Object state conflict"},
    {0x0D, "Object already exists"},
    {0x0E, "Attribute not settable"},
    {0x0F, "Privilege violation"},
    {0x10, "Device state conflict"},
    {0x11, "Reply data too large"},
    {0x12, "Fragmentation of primitive value"},
    {0x13, "Not enough data"},
    {0x14, "Attribute not supported"},
    {0x15, "Too much data"},
    {0x16, "Object does not exist"},
    {0x17, "Service fragmentation service not in progress"},
    {0x18, "No stored attribute data"},
    {0x19, "Store operation failure"},
    {0x1A, "Routing failure, request packet too large"},
    {0x1B, "Routing failure, response packet too large"},
    {0x1C, "Missing attribute list entry data"},
    {0x1D, "Invalid attribute value list"},
    {0x1E, "Embedded service failure"},
    {0x1F, "Vendor specific error"},
    {0x20, "Invalid parameter"},
    {0x21, "Write once value or Medium already written"},
    {0x22, "Invalid reply received"},
    {0x25, "Key failure in path"},
    {0x26, "Path size invalid"},
    {0x27, "Unexpected attribute in list"},
    {0x28, "Invalid member ID"},
    {0x29, "Member not settable"},
    {0x2A, "Group 2 only server general failure"},
};

// Index = bit number of the allocation-choice byte.
const char* const kAllocationChoiceBits[8] = {
    "explicit",
    "poll",
    "BitStrobe",
    "MulticastPoll",
    "COS",
    "Cyclic",
    "AckSuppression",
    "Reserved",
};
// clang-format on

template <std::size_t N>
const char* lookup(const CodeText (&table)[N], int code) {
    // Linear scan returning the first match, so rows need no order, but a repeated code would hide
    // its later rows.
    for (const CodeText& row : table)
        if (row.code == code) return row.text;
    // Null means no row; cipClassName and cipServiceName turn it into "Unknown", while the status
    // lookups hand it to their callers.
    return nullptr;
}

// Used only for names; status texts keep their null.
const char* orUnknown(const char* text) {
    return text ? text : "Unknown";
}

}  // namespace

const char* cipClassName(int classId) {
    return orUnknown(lookup(kClassNames, classId));
}

const char* cipServiceName(int service) {
    return orUnknown(lookup(kServiceNames, service));
}

// Callers must handle null, which comes back for 0x00, 0x23, 0x24 and any code above 0x2A.
const char* cipGeneralStatusText(int general) {
    return lookup(kGeneralStatusTexts, general);
}

// The word is additional code times 256 plus general status: 0x0202 is general status 0x02 with
// additional code 0x02, "Server out of connections".
const char* cipWholeStatusText(int code) {
    return lookup(kWholeStatusTexts, code);
}

// Out-of-range bits give an empty string rather than null, so the result can be formatted
// directly.
const char* allocationChoiceBitName(int bit) {
    return (bit >= 0 && bit < 8) ? kAllocationChoiceBits[bit] : "";
}
