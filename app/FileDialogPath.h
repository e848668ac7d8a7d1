#pragma once

#include <wx/string.h>

class wxFileDialog;

// The path chosen in a file dialog that ended with OK, carried as FileNames.h
// carries names. The toolkit's own path comes back empty for a name that is
// not UTF-8; the native chooser then gives its bytes.
wxString chosenPath(const wxFileDialog& dialog);
