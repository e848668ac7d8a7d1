#pragma once

#include <wx/string.h>

// The tool-bar images, 16 x 16 pixels, as XPM data compiled into the
// program. Looked up by their image name; null for an unknown name.
const char* const* toolIconXpm(const wxString& name);
