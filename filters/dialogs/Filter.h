#pragma once

#include <wx/dialog.h>

#include <memory>
#include <vector>

#include "capture/FilterSource.h"
#include "filters/FilterElementList.h"
#include "filters/FilterLogic.h"
#include "filters/FilterState.h"

class FiltElemList;
class FilterElement;
class wxTextCtrl;

// Window identifiers of the filter dialog.
enum : int {
    ID_FILTER_DIALOG = 20401,
    ID_FILTER_EXPRESSION = 20500,
    ID_FILTER_LIST = 20501,
    ID_FILTER_ADD = 20502,
    ID_FILTER_DELETE = 20504,
};

// The modeless filter dialog: it keeps up to 20 elements, each a hidden
// FilterElement named by its letter, and on OK or Apply makes the parsed
// expression the filter in force. Reader threads ask it for that filter
// through FilterSource; what they get is a snapshot of the tree and the
// element values together, so OK, Apply and Delete never pull anything from
// under an evaluation that is running.
class Filter : public wxDialog, public FilterSource, public FilterElementList {
public:
    Filter();
    Filter(wxWindow* parent, wxWindowID id, const wxString& title,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
           long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~Filter() override;

    bool create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void createControls();

    // Parsing looks letters up in this dialog's element list (errors are
    // DraveloError 16); the caller owns the tree.
    std::unique_ptr<FilterLogic> parseFilter(wxString text) const;
    std::unique_ptr<FilterLogic> parseExpression(wxString text) const;
    wxString parsePrimary(wxString text, std::unique_ptr<FilterLogic>* node) const;

    // FilterSource: may be called from any thread.
    std::shared_ptr<const FrameFilter> activeFilter() const override;
    // FilterElementList
    bool hasElement(int position) const override;

    // The element at a position, or null.
    FilterElement* elementAt(long position) const;

    void onSize(wxSizeEvent& event);
    void onAdd(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);

    std::vector<FilterElement*> elements;  // owned; elementCapacity entries once created
    int elementCount = 0;
    int elementCapacity = 0;
    wxTextCtrl* expressionText = nullptr;
    FiltElemList* elementList = nullptr;

private:
    // Parses the expression field and puts the result in force; on an error
    // tells the user and leaves no filter in force.
    bool installExpression();
    // Hands the readers the element values as they now are.
    void publishElements();

    FilterState filterState;

    wxDECLARE_DYNAMIC_CLASS(Filter);
    wxDECLARE_EVENT_TABLE();
};
