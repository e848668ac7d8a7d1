#pragma once

#include <wx/string.h>

class wxFileDialog;

// The path chosen in a file dialog that ended with OK, carried as FileNames.h
// carries names, so that what is opened or written is the very file chosen.
wxString chosenPath(const wxFileDialog& dialog);
