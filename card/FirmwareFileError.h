#pragma once

#include <wx/string.h>

// The firmware file loader's exception: a text for the user.
class FirmwareFileError {
public:
    explicit FirmwareFileError(wxString text) : text(std::move(text)) {}

    wxString message() const { return text; }

private:
    wxString text;
};
