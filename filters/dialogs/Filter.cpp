/*
 * Runs the filter dialog. Add opens a modal FilterElement and keeps it, hidden, in a
 * fixed-capacity array; Delete removes the selected one and shifts later ones up. After either
 * change, publishElements hands the FilterState an ElementTable of mask and value pairs. OK and
 * Apply parse the expression text with a FilterParser that uses this dialog as its element list,
 * and install the tree in the FilterState, whose snapshot activeFilter returns. The list control
 * reads its rows back through elementAt.
 */
#include "filters/dialogs/Filter.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "capture/DraveloError.h"
#include "filters/FilterParser.h"
#include "filters/dialogs/FiltElemList.h"
#include "filters/dialogs/FilterElement.h"
#include "filters/dialogs/MessageHook.h"

wxIMPLEMENT_DYNAMIC_CLASS(Filter, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Filter, wxDialog)
    EVT_SIZE(Filter::onSize)
    EVT_BUTTON(ID_FILTER_ADD, Filter::onAdd)
    EVT_BUTTON(ID_FILTER_DELETE, Filter::onDelete)
    EVT_BUTTON(wxID_OK, Filter::onOk)
    EVT_BUTTON(wxID_APPLY, Filter::onApply)
wxEND_EVENT_TABLE()
// clang-format on

Filter::Filter() = default;

Filter::Filter(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
               const wxSize& size, long style) {
    create(parent, id, title, pos, size, style);
}

Filter::~Filter() {
    // Readers have stopped by now (the main window stops them before the
    // dialogs go); take the filter away all the same before the elements go.
    filterState.setTree(nullptr);
    // Only slots below elementCount hold elements; the rest are null.
    for (int i = 0; i < elementCount; ++i) {
        delete elements[i];
        elements[i] = nullptr;
    }
}

bool Filter::create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style) {
    expressionText = nullptr;
    elementList = nullptr;
    // Block-events keeps command events from this dialog's controls from travelling on to the
    // parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style, "dialog")) return false;
    createControls();
    // SetSizeHints makes the sizer's required size the dialog's minimum.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    elementCapacity = kFilterElementCapacity;
    // All slots start null and are filled from the front, so slot i is the element shown with
    // letter 'A'+i.
    elements.assign(elementCapacity, nullptr);
    elementCount = 0;
    // The columns must exist before resizeColumns, which does nothing with fewer than two.
    elementList->InsertColumn(0, "ID", wxLIST_FORMAT_LEFT);
    elementList->InsertColumn(1, "Description", wxLIST_FORMAT_LEFT);
    // A virtual list shows SetItemCount rows, so this call must follow every change of
    // elementCount.
    elementList->SetItemCount(elementCount);
    elementList->resizeColumns();
    return true;
}

void Filter::createControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const int itemFlags = wxALIGN_CENTER_VERTICAL | wxALL;

    auto* expressionRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(expressionRow, 0, wxEXPAND | wxALL, 5);
    expressionRow->Add(new wxStaticText(this, wxID_STATIC, _("Filter:")), 0, itemFlags, 5);
    expressionText = new wxTextCtrl(this, ID_FILTER_EXPRESSION, wxEmptyString);
    expressionRow->Add(expressionText, 1, itemFlags, 5);

    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 5);

    // Passing this dialog as owner lets the list's OnGetItemText call elementAt for each row.
    elementList = new FiltElemList(this, this, ID_FILTER_LIST, wxDefaultPosition, wxSize(100, 100),
                                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL,
                                   wxDefaultValidator, "listCtrl");
    elementList->SetToolTip(_("List of filter elements"));
    top->Add(elementList, 1, wxEXPAND | wxALL, 5);

    auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(listButtons, 0, wxALIGN_RIGHT | wxALL, 5);
    auto* add = new wxButton(this, ID_FILTER_ADD, _("Add"));
    add->SetToolTip(_("Add a new filter element"));
    listButtons->Add(add, 0, itemFlags, 5);
    auto* remove = new wxButton(this, ID_FILTER_DELETE, _("Delete"));
    remove->SetToolTip(_("Delete the selected filter element"));
    listButtons->Add(remove, 0, itemFlags, 5);

    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 5);

    auto* dialogButtons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(dialogButtons, 0, wxALIGN_RIGHT | wxALL, 5);
    dialogButtons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, itemFlags, 5);
    dialogButtons->Add(new wxButton(this, wxID_APPLY, _("&Apply")), 0, itemFlags, 5);
    dialogButtons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, itemFlags, 5);
}

std::unique_ptr<FilterLogic> Filter::parseFilter(wxString text) const {
    // Each call builds a temporary parser over this dialog as its FilterElementList; the parser
    // holds a reference, so it lives only for the call.
    return FilterParser(*this).parseFilter(text);
}

std::unique_ptr<FilterLogic> Filter::parseExpression(wxString text) const {
    return FilterParser(*this).parseExpression(text);
}

wxString Filter::parsePrimary(wxString text, std::unique_ptr<FilterLogic>* node) const {
    return FilterParser(*this).parsePrimary(text, node);
}

std::shared_ptr<const FrameFilter> Filter::activeFilter() const {
    return filterState.activeFilter();
}

bool Filter::hasElement(int position) const {
    // True only for positions 0 to elementCount-1.
    return elementAt(position) != nullptr;
}

FilterElement* Filter::elementAt(long position) const {
    // Negative or past-the-count positions, such as a stale row from the list control, give null
    // rather than an unused slot.
    if (position < 0 || position >= elementCount) return nullptr;
    return elements[static_cast<size_t>(position)];
}

void Filter::publishElements() {
    ElementTable table;
    // The table keeps array order, so table position 0 holds the values of letter A.
    for (int i = 0; i < elementCount; ++i)
        if (elements[i]) table.append(elements[i]->elementMask());
    // setElements copies the table, so this local can go when the method returns.
    filterState.setElements(table);
}

void Filter::onSize(wxSizeEvent& event) {
    // Skip lets the default size handling lay out the sizer.
    event.Skip();
}

void Filter::onAdd(wxCommandEvent&) {
    // The refusal text matches the one FilterSetup::addElement reports.
    if (elementCount == elementCapacity) {
        showMessage("Already at maximum number of filter expressions supported", "Message",
                    wxOK | wxCENTRE, nullptr);
        return;
    }
    auto* element = new FilterElement(this, ID_ELEMENT_DIALOG, _("Dialog"), wxDefaultPosition,
                                      wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // In the standard OK flow, ShowModal returns wxID_OK only after the validators have accepted
    // both fields and written them into mask and value; on Cancel the dialog is deleted and
    // nothing changes.
    if (element->ShowModal() != wxID_OK) {
        delete element;
        return;
    }
    // Its mask and value are final before the readers can see it.
    elements[static_cast<size_t>(elementCount)] = element;
    ++elementCount;
    publishElements();
    // SetItemCount comes after publishing, once the array already holds the new element.
    elementList->SetItemCount(elementCount);
}

void Filter::onDelete(wxCommandEvent&) {
    // Searching from -1 finds the first selected row; with none selected it returns -1 and the
    // method returns.
    const long row = elementList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || row >= elementCount) return;
    FilterElement* gone = elements[static_cast<size_t>(row)];
    // Deleting row 1 of A, B, C moves C into slot 1, so it becomes B. The tree in force is kept
    // and evaluated against the shifted table.
    for (int i = static_cast<int>(row) + 1; i < elementCount; ++i) elements[i - 1] = elements[i];
    elements[static_cast<size_t>(elementCount - 1)] = nullptr;
    --elementCount;
    // Readers switch to the shorter list before the element itself goes;
    // they never read the element dialog anyway, only a copy of its values.
    publishElements();
    delete gone;
    elementList->SetItemCount(elementCount);
    // Refresh repaints the rows whose elements moved up.
    elementList->Refresh();
}

bool Filter::installExpression() {
    // The new tree replaces the old one in a single step, so no frame slips
    // through unfiltered while the text is parsed; a failed parse leaves no
    // filter in force.
    try {
        // GetValue and the parse both run before setTree takes the lock, so readers wait only for
        // the pointer swap.
        filterState.setTree(parseFilter(expressionText->GetValue()));
        return true;
    } catch (const DraveloError& e) {
        filterState.setTree(nullptr);
        showMessage(e.message(), "Message", wxOK | wxCENTRE, nullptr);
        return false;
    }
}

void Filter::onOk(wxCommandEvent& event) {
    // Without Skip the event stops here, so a bad expression leaves the dialog open for
    // correction.
    if (installExpression()) event.Skip();  // the standard OK hides the dialog
}

void Filter::onApply(wxCommandEvent& event) {
    // The same gate as OK: a failed parse stops the event.
    if (installExpression()) event.Skip();  // the standard Apply leaves it open
}
