#pragma once

#include <wx/string.h>

// The program's one exception: lower layers throw it with a code and a text,
// handlers show the text. Codes:
//  1 bad request or argument            2 reopening an open port
//  3 access to a closed port            4 source not open
//  5 device cannot be opened            7 card busy
//  8 time-out                           10 unexpected driver condition
//  11 unknown error / thread start      12 log file cannot be opened
//  13 reader slots full / running       14 no resources for a reader
//  16 filter expression error           17 write to a closed log file
class DraveloError {
public:
    DraveloError(int code, wxString text) : code(code), text(std::move(text)) {}

    wxString message() const { return text; }
    int getCode() const { return code; }

    int code;
    wxString text;
};
