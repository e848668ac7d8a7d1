#pragma once

#include <wx/string.h>

// The packed version of a text "major.minor.patch": each part masked to 8 bits,
// (major << 16) | (minor << 8) | patch, so "1.2.3" gives 0x010203. Each part is
// a whole decimal number in the signed 32-bit range (leading white space and a
// sign allowed, nothing after the digits). Anything else gives -1.
int parseVersion(const wxString& text);
