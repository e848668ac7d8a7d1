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
    for (size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return wxString(wide, length);
}

}  // namespace

wxString formatText(const char* format, ...) {
    char local[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(local, sizeof local, format, args);
    va_end(args);
    wxString result;
    if (length >= 0 && static_cast<size_t>(length) < sizeof local) {
        result = widened(local, length);
    } else if (length > 0) {
        std::vector<char> large(static_cast<size_t>(length) + 1);
        vsnprintf(large.data(), large.size(), format, again);
        result = widened(large.data(), length);
    }
    va_end(again);
    return result;
}
