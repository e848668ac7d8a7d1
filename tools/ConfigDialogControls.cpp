// The controls of the hardware dialog and their sizers.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "tools/ConfigDialog.h"

namespace {
// Every plain label and value field of the dialog, with the static-text id.
wxStaticText* staticText(wxWindow* parent, const wxString& text) {
    return new wxStaticText(parent, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0);
}

// A label and its value field in a grid; returns the value field.
wxStaticText* addRow(wxSizer* grid, wxWindow* parent, const wxString& label, const wxString& value,
                     int border, const wxString& labelTip = "") {
    // The tooltip goes on the label only and is skipped when empty.
    wxStaticText* labelText = staticText(parent, label);
    if (!labelTip.empty()) labelText->SetToolTip(labelTip);
    grid->Add(labelText, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, border);
    wxStaticText* valueText = staticText(parent, value);
    grid->Add(valueText, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    return valueText;
}

// Buttons sit at the bottom of their row, with a 5-pixel border.
wxButton* addButton(wxSizer* box, wxWindow* parent, wxWindowID id, const wxString& label,
                    const wxString& tip) {
    auto* button = new wxButton(parent, id, label);
    button->SetToolTip(tip);
    box->Add(button, 0, wxALIGN_BOTTOM | wxALL, 5);
    return button;
}
}  // namespace

void ConfigDialog::createControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, 5);

    // The 25 and 75 proportions split the row's width one to three between the tree and the
    // details box.
    auto* treeBox =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("CAN Hardware")), wxHORIZONTAL);
    row->Add(treeBox, 25, wxEXPAND | wxALL, 5);
    // The root is hidden and twist buttons open the card nodes.
    tree =
        new wxTreeCtrl(this, ID_CARD_TREE, wxDefaultPosition, wxSize(-1, 200),
                       wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS | wxTR_HIDE_ROOT);
    treeBox->Add(tree, 1, wxEXPAND | wxALL, 5);

    auto* details =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("CAN details")), wxHORIZONTAL);
    row->Add(details, 75, wxEXPAND | wxALL, 5);

    // The card panel starts hidden while the port panel starts shown; onTreeSelChanged decides
    // which one shows after that.
    cardPanel = new wxPanel(this, ID_CARD_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    cardPanel->Hide();
    details->Add(cardPanel, 1, wxEXPAND | wxALL, 5);
    auto* cardSizer = new wxBoxSizer(wxVERTICAL);
    cardPanel->SetSizer(cardSizer);
    // Room for five rows of two cells, four of them filled below.
    auto* cardGrid = new wxGridSizer(5, 2, 0, 0);
    cardSizer->Add(cardGrid, 0, wxALL, 5);
    cardTypeText = addRow(cardGrid, cardPanel, _("Card type:"), _("Quelta CAN - rev 1"), 5);
    serialText = addRow(cardGrid, cardPanel, _("Serial Number:"), _("123456"), 5);
    firmwareText = addRow(cardGrid, cardPanel, _("Firmware Version:"), _("0.0.0"), 5);
    driverText = addRow(cardGrid, cardPanel, _("Driver Version:"), _("0.0.0"), 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    cardSizer->Add(buttons, 1, wxALL, 5);
    addButton(buttons, cardPanel, ID_UPDATE_FIRMWARE, _("Update Firmware"),
              _("Update the card firmware"));
    addButton(buttons, cardPanel, ID_UPDATE_DRIVER, _("Update Driver"),
              _("Update the device driver"))
        ->Enable(false);
    addButton(buttons, cardPanel, ID_RESET_CARD, _("Reset"), _("Reset the CAN card"));
    wxButton* checkUpdates =
        addButton(buttons, cardPanel, ID_CHECK_UPDATES_BUTTON, _("Check Updates"),
                  _("Check quelta web site for driver/firmware/Dravelo updates"));
    // Hidden and disabled; onCheckUpdates does nothing.
    checkUpdates->Hide();
    checkUpdates->Enable(false);

    portPanel = new wxPanel(this, ID_PORT_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // Proportion 0 here against 1 for the card panel, so only the card panel takes extra height.
    details->Add(portPanel, 0, wxEXPAND | wxALL, 5);
    auto* portSizer = new wxBoxSizer(wxVERTICAL);
    portPanel->SetSizer(portSizer);
    // Two columns, growing by rows as the fields are added.
    auto* portGrid = new wxFlexGridSizer(0, 2, 3, 5);
    portSizer->Add(portGrid, 0, wxALL, 5);
    wxStaticText* rateLabel = staticText(portPanel, _("Bit Rate:"));
    rateLabel->SetToolTip(_("Select the desired bus speed"));
    portGrid->Add(rateLabel, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    // The list position is the bit-rate index 0-7 stored in the records: 0 is 1,000,000 bps and 7
    // is 20,000 bps.
    const wxString rates[] = {_("1,000,000 bps"), _("800,000 bps"), _("500,000 bps"),
                              _("250,000 bps"),   _("125,000 bps"), _("100,000 bps"),
                              _("50,000 bps"),    _("20,000 bps")};
    // WXSIZEOF gives the entry count of the array, eight.
    bitRateCombo = new wxComboBox(portPanel, ID_BIT_RATE_COMBO, "", wxDefaultPosition,
                                  wxSize(150, -1), WXSIZEOF(rates), rates, wxCB_READONLY);
    portGrid->Add(bitRateCombo, 0, wxALIGN_CENTER | wxALL, 5);
    // The port rows use no border of their own; the grid's gaps of 3 vertical and 5 horizontal
    // space them instead.
    txErrorsText = addRow(portGrid, portPanel, _("Tx Errors:"), _("0"), 0,
                          _("Number of transmit errors reported for this port"));
    rxErrorsText = addRow(portGrid, portPanel, _("Rx Errors:"), _("0"), 0,
                          _("Number of receive errors reported for this port"));
    handlesText = addRow(portGrid, portPanel, _("Open Handles:"), _("0"), 0,
                         _("Number of open file handles for this port"));
    statusText =
        addRow(portGrid, portPanel, _("Status:"), _("Closed"), 0, _("Current port status"));
    // The only port row without a tooltip.
    loadText = addRow(portGrid, portPanel, _("Loading:"), _("0"), 0);
    auto* monitorBox = new wxBoxSizer(wxHORIZONTAL);
    portSizer->Add(monitorBox, 1, wxALL, 5);
    monitorCheck = new wxCheckBox(portPanel, ID_MONITOR_CHECK, _("Monitor"));
    // onTreeSelChanged overwrites this with the selected port's flag.
    monitorCheck->SetValue(false);
    monitorCheck->SetToolTip(_("Monitor this port for CAN traffic if selected"));
    monitorBox->Add(monitorCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* okCancel = new wxBoxSizer(wxHORIZONTAL);
    top->Add(okCancel, 0, wxALL, 0);
    // OK and Cancel use the standard ids, so wxDialog handles them and the event table has no
    // entries for them.
    okCancel->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    okCancel->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                  5);
}
