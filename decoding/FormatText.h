#pragma once

#include <wx/string.h>

// printf into a wxString, for the decoders' short texts. wxString::Format
// sets aside room for 1,024 characters on every call and converts its format
// and each narrow argument through the locale, and a decode makes a dozen
// texts for every row drawn. The texts are ASCII; any other byte becomes the
// character of the same value. A text of any length is made whole.
wxString formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
