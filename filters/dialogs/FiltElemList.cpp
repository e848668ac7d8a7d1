/*
 * Shows the filter dialog's elements in a virtual report list. wxWidgets asks OnGetItemText for
 * each visible cell: column 0 gets a letter and column 1 the owner element's label. Every size
 * event refits the two columns.
 */
#include "filters/dialogs/FiltElemList.h"

#include <wx/dcclient.h>

#include "filters/dialogs/Filter.h"
#include "filters/dialogs/FilterElement.h"

wxIMPLEMENT_DYNAMIC_CLASS(FiltElemList, wxListCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(FiltElemList, wxListCtrl)
    EVT_SIZE(FiltElemList::onSize)
wxEND_EVENT_TABLE()
// clang-format on

FiltElemList::FiltElemList(Filter* owner, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator,
                           const wxString& name)
    : wxListCtrl(parent, id, pos, size, style, validator, name), owner(owner) {}

void FiltElemList::resizeColumns() {
    // Size events come before the columns exist, while the dialog is built.
    if (GetColumnCount() < 2) return;
    wxClientDC dc(this);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("M", &w, &h);
    // If "M" measures 8 pixels, the letter column is 12 wide.
    const int letterWidth = (3 * w) / 2;
    SetColumnWidth(0, letterWidth);
    // The label column takes whatever the letter column leaves of the client width.
    SetColumnWidth(1, GetClientSize().GetWidth() - letterWidth);
}

void FiltElemList::onSize(wxSizeEvent& event) {
    event.Skip();
    resizeColumns();
}

wxString FiltElemList::OnGetItemText(long item, long column) const {
    // The letter comes from the row alone, e.g. row 2 gives 'C'.
    if (column == 0) return wxString(wxUniChar(static_cast<int>('A' + item)));
    FilterElement* element = owner ? owner->elementAt(item) : nullptr;
    // With no owner, or a row outside the owner's count, the cell reads "INVALID" rather than a
    // label.
    if (!element) return "INVALID";
    return element->getLabel();
}
