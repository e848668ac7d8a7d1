/*
 * Builds the modal dialog for one filter element, which after OK also serves as the element
 * itself. The mask and value fields are bound through HexValidator to the mask and value members,
 * so the dialog's standard validation and transfer on OK fill those numbers in. match and
 * elementMask work from the two numbers alone, while getLabel reads the description field each
 * time it is called.
 */
#include "filters/dialogs/FilterElement.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "filters/dialogs/HexValidator.h"

wxIMPLEMENT_DYNAMIC_CLASS(FilterElement, wxDialog);

FilterElement::FilterElement() = default;

FilterElement::FilterElement(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style) {
    create(parent, id, title, pos, size, style);
}

bool FilterElement::create(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style) {
    descriptionText = nullptr;
    typeChoice = nullptr;
    // Recursive validation makes Validate and the transfers go into child windows, here down to
    // the panel that holds the number fields.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style, "dialog")) return false;
    createControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    // These members are set after the validators already point at them. When the dialog is shown,
    // TransferToWindow writes them into the fields, e.g. mask 0x7FF shows as "0x000007ff" and
    // value 0 as "0x00000000".
    value = 0;
    // The default mask selects the low 11 bits.
    mask = 0x7FF;
    return true;
}

void FilterElement::createControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    const int fieldFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;

    auto* about = new wxFlexGridSizer(2, 2, 0, 0);
    top->Add(about, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    about->Add(new wxStaticText(this, wxID_STATIC, _("Description:")), 0, labelFlags, 5);
    descriptionText = new wxTextCtrl(this, ID_ELEMENT_DESCRIPTION, wxEmptyString);
    descriptionText->SetToolTip(_("Description of filter (optional)."));
    about->Add(descriptionText, 0, fieldFlags, 5);
    about->Add(new wxStaticText(this, wxID_STATIC, _("Type:")), 0, labelFlags, 5);
    // This is the only type offered, and typeChoice is not read anywhere else in this file.
    const wxString types[] = {_("CAN Message ID")};
    typeChoice = new wxComboBox(this, ID_ELEMENT_TYPE, types[0], wxDefaultPosition, wxDefaultSize,
                                1, types, wxCB_READONLY, wxDefaultValidator, "comboBox");
    typeChoice->SetSelection(0);
    typeChoice->SetToolTip(_("Type of filter element"));
    about->Add(typeChoice, 0, fieldFlags, 5);

    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 5);

    auto* panel = new wxPanel(this, ID_ELEMENT_PANEL, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER);
    // The panel needs the flag too, or validation would stop at the panel and miss the text fields
    // inside it.
    panel->SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    top->Add(panel, 1, wxEXPAND | wxALL, 5);
    auto* numbers = new wxFlexGridSizer(2, 2, 0, 0);
    panel->SetSizer(numbers);
    numbers->Add(new wxStaticText(panel, wxID_STATIC, _("ID Mask: ")), 0, labelFlags, 5);
    // The control keeps a Clone of this validator, and the clone carries the same pointer to mask,
    // so mask must stay in place for as long as the field exists.
    auto* maskText = new wxTextCtrl(panel, ID_ELEMENT_MASK, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_RIGHT, HexValidator(&mask));
    maskText->SetToolTip(_("Message ID bits of interest"));
    numbers->Add(maskText, 1, fieldFlags, 5);
    numbers->Add(new wxStaticText(panel, wxID_STATIC, _("Value:")), 0, labelFlags, 5);
    auto* valueText = new wxTextCtrl(panel, ID_ELEMENT_VALUE, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxTE_RIGHT, HexValidator(&value));
    valueText->SetToolTip(_("Required value for selected bits"));
    numbers->Add(valueText, 1, fieldFlags, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 5);
}

bool FilterElement::match(const CanFrame* frame) const {
    // frame is dereferenced, so callers must pass a non-null frame.
    return elementMask().match(*frame);
}

wxString FilterElement::getLabel() const {
    // Trim(true) strips only trailing blanks, so a description of spaces alone falls through to
    // the numeric label.
    wxString description = descriptionText ? descriptionText->GetValue() : wxString();
    description.Trim(true);
    if (!description.empty()) return description;
    // If either number exceeds 0xFFFF, both are printed with eight digits, e.g. mask 0x1FFFFFFF
    // and value 0x100 give "CANID & 0x1fffffff == 0x00000100". Otherwise mask 0x7FF and value
    // 0x123 give "CANID & 0x07ff == 0x0123".
    if (mask > 0xFFFF || value > 0xFFFF)
        return wxString::Format("CANID & 0x%08x == 0x%08x", mask, value);
    return wxString::Format("CANID & 0x%04x == 0x%04x", mask, value);
}
