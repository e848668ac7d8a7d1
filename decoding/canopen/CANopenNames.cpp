/*
 * Maps CANopen numeric codes to display names. Error register bits use a fixed eight-entry list,
 * while NMT commands and node states are value/name tables searched linearly by findName. The
 * table lookups return null for an absent value; errorRegisterBitName returns an empty string for
 * a bit outside 0-7.
 */
#include "decoding/canopen/CANopenNames.h"

#include <cstddef>

namespace {

// clang-format off

const char* const errorRegisterBits[8] = {
    "Generic Error",
    "Current",
    "Voltage",
    "Temperature",
    "Communication Error",
    "Device Profile Specific",
    "Reserved (should be zero)",
    "Manufacturer Specific",
};

struct NamedValue {
    int value;
    const char* name;
};

const NamedValue nmtCommands[] = {
    {1, "Start Remote Node"},
    {2, "Stop Remote Node"},
    {128, "Enter Pre-Operational state"},
    {129, "Reset Node"},
    {130, "Reset Communications"},
};

const NamedValue nodeStates[] = {
    {4, "Stopped"},
    {5, "Operational"},
    {127, "Pre-operational"},
};

// clang-format on

template <size_t N>
const char* findName(const NamedValue (&table)[N], int value) {
    // The scan stops at the first row with a matching value, so a duplicated value would always
    // give its first name.
    for (const NamedValue& row : table)
        if (row.value == value) return row.name;
    return nullptr;
}

}  // namespace

const char* errorRegisterBitName(int bit) {
    return (bit >= 0 && bit < 8) ? errorRegisterBits[bit] : "";
}

const char* nmtCommandName(int command) {
    return findName(nmtCommands, command);
}

const char* nodeStateName(int state) {
    return findName(nodeStates, state);
}
