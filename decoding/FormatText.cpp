/*
 * Formats printf-style into a 256-byte stack buffer and formats a second time into a heap buffer
 * only when the text does not fit, then widens each byte into the wchar_t of the same value.
 */
#include "decoding/FormatText.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

wxString widened(const char* text, size_t length) {
    wchar_t local[256];
    std::vector<wchar_t> large;
    wchar_t* wide = local;
    if (length > sizeof local / sizeof local[0]) {
        large.resize(length);
        wide = large.data();
    }
    // Bytes are cast through unsigned char so that 0xE9 becomes U+00E9, not a negative value.
    for (size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return wxString(wide, length);
}

}  // namespace

wxString formatText(const char* format, ...) {
    char local[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // vsnprintf uses up its va_list, so a copy is kept for the second pass.
    va_copy(again, args);
    const int length = vsnprintf(local, sizeof local, format, args);
    va_end(args);
    // Returned where made: assigning a wxString copies its text.
    if (length >= 0 && static_cast<size_t>(length) < sizeof local) {
        va_end(again);
        return widened(local, length);
    }
    // A negative length, which signals a formatting error, gives an empty string.
    std::vector<char> large(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    return widened(large.data(), length > 0 ? length : 0);
}
