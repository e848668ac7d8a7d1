#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

// Message boxes of the filter dialogs go through here, so that a test can
// answer them instead of a person. By default it is wxMessageBox.
using MessageHook =
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>;

int showMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent);

// Installs a hook and returns the one it replaces; an empty hook restores
// wxMessageBox.
MessageHook setMessageHook(MessageHook hook);
