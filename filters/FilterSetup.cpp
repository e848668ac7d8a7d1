/*
 * Builds a filter from text rather than from the dialogs. addElement parses "MASK:VALUE" into the
 * ElementTable and republishes it to the FilterState, and setExpression parses against that table.
 */
#include "filters/FilterSetup.h"

#include "capture/DraveloError.h"
#include "filters/ElementNumber.h"
#include "filters/FilterParser.h"

bool FilterSetup::addElement(const wxString& maskColonValue, wxString* error) {
    if (elements.count() >= kFilterElementCapacity) {
        *error = "Already at maximum number of filter expressions supported";
        return false;
    }
    const int colon = maskColonValue.Find(':');
    ElementMask element;
    // Find gives the first colon, so "0x7FF:0x100" yields mask text "0x7FF" and value text
    // "0x100". Any further colon stays in the value text.
    if (colon == wxNOT_FOUND || !parseElementNumber(maskColonValue.Left(colon), &element.mask) ||
        !parseElementNumber(maskColonValue.Mid(colon + 1), &element.value)) {
        *error = "Invalid numeric value";
        return false;
    }
    elements.append(element);
    state.setElements(elements);
    return true;
}

bool FilterSetup::setExpression(const wxString& text, wxString* error) {
    try {
        state.setTree(FilterParser(elements).parseFilter(text));
        return true;
    } catch (const DraveloError& e) {
        // Clearing the tree keeps the previous expression from staying in force after a failed
        // parse.
        state.setTree(nullptr);
        *error = e.message();
        return false;
    }
}
