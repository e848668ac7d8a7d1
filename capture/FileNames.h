#pragma once

#include <wx/string.h>

#include <string>

// A file name is whatever bytes the system holds, and they need not be UTF-8.
// Names travel through the program as wxString: valid UTF-8 reads as its
// characters, and each byte that is not part of such a character becomes the
// private-use character U+100000 + byte (the toolkit's own file-name
// conversion in windowed mode does the same). The bytes come back exactly,
// whatever the locale, so any name the system can open opens.

// The name of a file given as bytes: a program argument, a native dialog's path.
wxString fileNameFromBytes(const std::string& bytes);
// The bytes to open; the exact inverse of fileNameFromBytes.
std::string fileNameBytes(const wxString& name);
// The name as messages show it: each byte that stood for no character is
// shown as U+FFFD.
wxString fileNameForDisplay(const wxString& name);
