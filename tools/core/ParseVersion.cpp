/*
 * Parses a dotted version text into one packed integer. parseVersion cuts the text at its first
 * two dots and passes each part to readDecimal. readDecimal checks each part as a signed 32-bit
 * decimal, and each part is then masked to one byte.
 */
#include "tools/core/ParseVersion.h"

#include <cstdint>

namespace {

bool isCSpace(wxUniChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the whole text as one decimal number, as strtol with base 10 would
// take it, but held to 32 bits whatever the width of long on this platform.
bool readDecimal(const wxString& text, int32_t& out) {
    auto it = text.begin();
    while (it != text.end() && isCSpace(*it)) ++it;
    bool negative = false;
    if (it != text.end() && (*it == '+' || *it == '-')) {
        negative = (*it == '-');
        ++it;
    }
    // A text of only white space, or only a sign, has no digits and is rejected.
    if (it == text.end()) return false;
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (; it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c < '0' || c > '9') return false;
        value = value * 10 + (static_cast<int>(c.GetValue()) - '0');
        // Checked after each digit, so the value never grows past ten times the limit; for
        // "-2147483648" the limit is 2^31 and the result is the smallest int32_t.
        if (value > limit) return false;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

}  // namespace

int parseVersion(const wxString& text) {
    const size_t firstDot = text.find('.');
    if (firstDot == wxString::npos) return -1;
    const wxString rest = text.substr(firstDot + 1);
    const size_t secondDot = rest.find('.');
    if (secondDot == wxString::npos) return -1;

    int32_t major = 0, minor = 0, patch = 0;
    if (!readDecimal(text.substr(0, firstDot), major) ||
        !readDecimal(rest.substr(0, secondDot), minor) ||
        !readDecimal(rest.substr(secondDot + 1), patch))
        return -1;
    // Negative parts keep their low byte: "-1.0.0" packs to 0xFF0000.
    const uint32_t packed = ((static_cast<uint32_t>(major) & 0xFF) << 16) |
                            ((static_cast<uint32_t>(minor) & 0xFF) << 8) |
                            (static_cast<uint32_t>(patch) & 0xFF);
    return static_cast<int>(packed);
}
