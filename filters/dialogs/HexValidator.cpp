/*
 * Binds a text field to a uint32_t. TransferToWindow writes the number as eight hex digits;
 * Validate checks the text with parseElementNumber and tells the user if it fails;
 * TransferFromWindow stores the parsed number in the target.
 */
#include "filters/dialogs/HexValidator.h"

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "filters/ElementNumber.h"
#include "filters/dialogs/MessageHook.h"

wxIMPLEMENT_DYNAMIC_CLASS(HexValidator, wxValidator);

HexValidator::HexValidator(const HexValidator& other) : wxValidator(), target(other.target) {
    // target is copied by the initializer; Copy brings over the base validator's state.
    Copy(other);
}

wxObject* HexValidator::Clone() const {
    return new HexValidator(*this);
}

bool HexValidator::Validate(wxWindow* parent) {
    return parseValue(parent, nullptr);
}

bool HexValidator::TransferToWindow() {
    auto* field = wxDynamicCast(GetWindow(), wxTextCtrl);
    if (target && field) field->SetValue(wxString::Format("0x%08x", *target));
    return true;
}

bool HexValidator::TransferFromWindow() {
    parseValue(nullptr, target);
    // The result of parseValue is not checked here; in the standard OK flow, Validate has already
    // refused bad text before the transfer runs.
    return true;
}

bool HexValidator::parseValue(wxWindow* parent, uint32_t* output) {
    auto* field = wxDynamicCast(GetWindow(), wxTextCtrl);
    // A validator attached to anything but a text control refuses validation.
    if (!field) return false;
    const bool valid = parseElementNumber(field->GetValue(), output);
    if (parent && !valid) {
        field->SetFocus();
        showMessage("Invalid numeric value", "Validation conflict", wxOK | wxICON_EXCLAMATION,
                    parent);
    }
    return valid;
}
