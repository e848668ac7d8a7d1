/*
 * Names SDO command specifiers (byte 0 >> 5) from two eight-entry tables, one for each direction.
 * The same specifier names different commands by sender: 0 is Download Segment from a client but
 * Upload Segment Response from a server.
 */
#include "decoding/canopen/SdoCommandNames.h"

namespace {

// clang-format off
const char* const sdoClientCommandNames[8] = {
    "Download Segment",
    "Initiate Download",
    "Initiate Upload",
    "Upload Segment",
    nullptr,
    "Block Upload",
    "Block Download",
    nullptr,
};

const char* const sdoServerCommandNames[8] = {
    "Upload Segment Response",
    "Download Segment Response",
    "Initiate Upload Response",
    "Initiate Download Response",
    nullptr,
    "Block Download Response",
    "Block Upload Response",
    nullptr,
};
// clang-format on

}  // namespace

const char* sdoCommandName(bool clientFrame, int specifier) {
    // Values outside 0..7 are rejected so they never index past the tables.
    if (specifier < 0 || specifier > 7) return nullptr;
    return (clientFrame ? sdoClientCommandNames : sdoServerCommandNames)[specifier];
}
