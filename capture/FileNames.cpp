#include "capture/FileNames.h"

#include <cstdint>

namespace {

constexpr uint32_t kStrayByteBase = 0x100000;  // U+100000 + byte: a byte that was no character
constexpr uint32_t kReplacement = 0xFFFD;

bool isStrayByte(uint32_t c) {
    return c >= kStrayByteBase && c <= kStrayByteBase + 0xFF;
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at p (at most n bytes there)
// and its code point; 0 when the bytes there form none.
size_t decodeOne(const unsigned char* p, size_t n, uint32_t& c) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        c = b & 0x0F;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(p[i])) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    return length;
}

void encodeOne(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

wxString fileNameFromBytes(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    wxString name;
    for (size_t i = 0; i < n;) {
        uint32_t c = 0;
        const size_t length = decodeOne(p + i, n - i, c);
        // A name that spells a stand-in character in UTF-8 keeps it as its
        // bytes, or it would come back as one byte.
        if (length == 0 || isStrayByte(c)) {
            name += wxUniChar(kStrayByteBase + p[i]);
            ++i;
        } else {
            name += wxUniChar(c);
            i += length;
        }
    }
    return name;
}

std::string fileNameBytes(const wxString& name) {
    std::string bytes;
    for (const wxUniChar ch : name) {
        const uint32_t c = ch.GetValue();
        if (isStrayByte(c))
            bytes += static_cast<char>(c - kStrayByteBase);
        else
            encodeOne(c, bytes);
    }
    return bytes;
}

wxString fileNameForDisplay(const wxString& name) {
    wxString shown;
    for (const wxUniChar ch : name)
        shown += isStrayByte(ch.GetValue()) ? wxUniChar(kReplacement) : ch;
    return shown;
}
