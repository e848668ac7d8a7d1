#pragma once

#include <wx/dialog.h>

#include <cstdint>

#include "capture/CanFrame.h"
#include "filters/ElementMask.h"

class wxComboBox;
class wxTextCtrl;

// Window identifiers of the element dialog.
enum : int {
    ID_ELEMENT_DIALOG = 10004,
    ID_ELEMENT_DESCRIPTION = 20600,
    ID_ELEMENT_TYPE = 20601,
    ID_ELEMENT_PANEL = 10012,
    ID_ELEMENT_MASK = 20602,
    ID_ELEMENT_VALUE = 20603,
};

// One filter element: the modal dialog that asks for its description, mask
// and value, and after OK the element itself, kept hidden. Its description
// lives only in the description field. Mask and value never change once the
// element is in a list.
class FilterElement : public wxDialog {
public:
    FilterElement();
    FilterElement(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    bool create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void createControls();

    // The identifier word AND mask equals value.
    virtual bool match(const CanFrame* frame) const;
    // The description without its trailing blanks, or the mask test written out.
    wxString getLabel() const;
    ElementMask elementMask() const { return ElementMask{mask, value}; }

    uint32_t value = 0;
    uint32_t mask = 0x7FF;
    wxTextCtrl* descriptionText = nullptr;
    wxComboBox* typeChoice = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(FilterElement);
};
