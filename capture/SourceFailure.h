#pragma once

#include <wx/string.h>

#include <utility>

// Thrown by a frame source that can give no more frames (a card port that is
// gone, a log file that cannot be read), with the text for the user. Its
// reader reports the text once and ends as a finished file does.
class SourceFailure {
public:
    explicit SourceFailure(wxString text) : text_(std::move(text)) {}
    const wxString& message() const { return text_; }

private:
    wxString text_;
};
