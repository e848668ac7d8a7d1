#pragma once

#include <wx/string.h>

#include "filters/FilterState.h"

// A filter set up from text, for runs without the filter dialog (the decode
// test tool): elements as "MASK:VALUE", numbers read as the element dialog
// reads them, and one expression over them. Refusals carry the text that the
// dialogs would show.
class FilterSetup {
public:
    // False, adding nothing, on a number the element dialog would refuse
    // ("Invalid numeric value") or when 20 elements are there already.
    bool addElement(const wxString& maskColonValue, wxString* error);
    // Parses the expression against the elements added so far and puts it in
    // force; false with the parse error's text, leaving no filter in force.
    bool setExpression(const wxString& text, wxString* error);

    FilterState& source() { return state; }

private:
    ElementTable elements;
    FilterState state;
};
