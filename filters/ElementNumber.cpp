#include "filters/ElementNumber.h"

#include <string>

namespace {

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

int digitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'z') return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
    return 99;
}

}  // namespace

// Written out rather than calling strtol: that one depends on the width of
// long and on the locale the toolkit installs, and this must not.
bool parseElementNumber(const wxString& text, uint32_t* out) {
    const std::wstring s = text.ToStdWstring();
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    int base = 10;
    if (i < s.size() && s[i] == L'0') {
        base = 8;
        // "0x" counts as a prefix only when a hexadecimal digit follows;
        // otherwise the number is the 0 and the 'x' is text after it.
        if (i + 2 < s.size() && (s[i + 1] == L'x' || s[i + 1] == L'X') &&
            digitValue(s[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    const size_t firstDigit = i;
    uint64_t magnitude = 0;
    for (; i < s.size() && digitValue(s[i]) < base; ++i) {
        magnitude = magnitude * base + digitValue(s[i]);
        if (magnitude > 0x80000000ull) magnitude = 0x80000001ull;  // out of range; stop growing
    }
    if (i == firstDigit || i != s.size()) return false;
    if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    if (out) *out = negative ? 0u - bits : bits;
    return true;
}
