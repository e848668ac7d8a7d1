#pragma once

#include <wx/listctrl.h>

class Filter;

// The filter dialog's list of elements: a virtual report list with a letter
// column and a label column, its rows read from the owner's element list.
class FiltElemList : public wxListCtrl {
public:
    FiltElemList() = default;
    FiltElemList(Filter* owner, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                 const wxSize& size, long style, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "listCtrl");

    // The letter column as wide as one and a half "M", the label column the rest.
    void resizeColumns();
    void onSize(wxSizeEvent& event);

    wxString OnGetItemText(long item, long column) const override;

private:
    Filter* owner = nullptr;

    wxDECLARE_DYNAMIC_CLASS(FiltElemList);
    wxDECLARE_EVENT_TABLE();
};
