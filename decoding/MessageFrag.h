#pragma once

#include <wx/string.h>

// One fragment of a decoded line and the frame bytes it describes: firstByte
// -1 is the identifier field; byteCount 0 ties it to no byte. Style: 0 plain,
// 1 warning, 2 error (3 counts as 2); only the low two bits are kept.
class MessageFrag {
public:
    MessageFrag(wxString text, int style) : MessageFrag(0, 0, wxString(), style) {
        this->text.swap(text);
    }
    MessageFrag(int byte, wxString text, int style) : MessageFrag(byte, 1, wxString(), style) {
        this->text.swap(text);
    }
    // wxString has no move constructor here: moving it copies the text, so
    // the text is swapped in instead.
    MessageFrag(int firstByte, int byteCount, wxString text, int style)
        : firstByte(firstByte), byteCount(byteCount), style(style & 3) {
        this->text.swap(text);
    }

    int firstByte;
    int byteCount;
    int style;
    wxString text;
};
