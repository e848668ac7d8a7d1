#pragma once

#include <wx/validate.h>

#include <cstdint>

// Shows an unsigned 32-bit variable in a text field as "0x%08x" and reads it
// back as a C number in any base, refusing what does not fit in a signed
// 32-bit number.
class HexValidator : public wxValidator {
public:
    explicit HexValidator(uint32_t* target = nullptr) : target(target) {}
    HexValidator(const HexValidator& other);

    wxObject* Clone() const override;
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // Reads the field's text. With a parent, an invalid text moves the focus
    // to the field and tells the user; with an output, a valid number is
    // stored there.
    bool parseValue(wxWindow* parent, uint32_t* output);

private:
    uint32_t* target;

    wxDECLARE_DYNAMIC_CLASS(HexValidator);
};
