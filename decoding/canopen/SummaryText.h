#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// Builds a short ASCII summary without printf: list rows are decoded every
// time they are drawn, so the summary path stays cheap. Text past the buffer
// is cut (no summary comes near it).
class SummaryText {
public:
    SummaryText& add(const char* text) {
        while (*text && len_ < kSize) buf_[len_++] = *text++;
        return *this;
    }
    SummaryText& add(const wxString& text) {
        for (wxString::const_iterator it = text.begin(); it != text.end() && len_ < kSize; ++it) {
            const wxUniChar c = *it;
            buf_[len_++] = c.IsAscii() ? static_cast<char>(c.GetValue()) : '?';
        }
        return *this;
    }
    SummaryText& addInt(int value) {
        char digits[12];
        int n = 0;
        unsigned magnitude =
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0 && len_ < kSize) buf_[len_++] = '-';
        while (n > 0 && len_ < kSize) buf_[len_++] = digits[--n];
        return *this;
    }
    wxString str() const { return wxString::FromAscii(buf_, len_); }

private:
    static constexpr size_t kSize = 160;
    char buf_[kSize];
    size_t len_ = 0;
};
