/*
 * Core of the hardware dialog. The full constructor installs the default hooks. create then builds
 * the controls, adds a hidden root, lists the cards that open with two port nodes each, and starts
 * the poll timer. ports holds the port records in port-index order for getMonitoredPorts and
 * getPortBitRate, while the tree owns the records. Selecting a node switches between the card and
 * port panels, loads the port's settings and refreshes at once; the monitor and bit-rate controls
 * write back into the selected record.
 */
#include "tools/ConfigDialog.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <exception>
#include <memory>

#include "capture/DraveloError.h"
#include "card/CanIntf.h"
#include "tools/CardTreeItem.h"
#include "tools/FileDialogPath.h"

wxIMPLEMENT_DYNAMIC_CLASS(ConfigDialog, wxDialog);

wxBEGIN_EVENT_TABLE(ConfigDialog, wxDialog)
    EVT_TREE_SEL_CHANGED(ID_CARD_TREE, ConfigDialog::onTreeSelChanged)
        EVT_BUTTON(ID_UPDATE_FIRMWARE, ConfigDialog::onUpdateFirmware)
            EVT_BUTTON(ID_RESET_CARD, ConfigDialog::onReset)
                EVT_BUTTON(ID_CHECK_UPDATES_BUTTON, ConfigDialog::onCheckUpdates)
                    EVT_COMBOBOX(ID_BIT_RATE_COMBO, ConfigDialog::onBitRate)
                        EVT_CHECKBOX(ID_MONITOR_CHECK, ConfigDialog::onMonitor)
                            EVT_TIMER(ID_POLL_TIMER, ConfigDialog::onTimer) wxEND_EVENT_TABLE()

                                ConfigDialog::ConfigDialog() = default;

ConfigDialog::ConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style) {
    // The hooks get their defaults only in this constructor; the default constructor leaves them
    // all empty.
    hooks.showMessage = [](const wxString& text, const wxString& caption) {
        wxMessageBox(text, caption, wxOK | wxCENTRE);
    };
    hooks.chooseFirmwareFile = [this]() {
        wxFileDialog dialog(this, "Select firmware file", "", "", "*.zfk", wxFD_OPEN);
        // Gives an empty path on cancel, which onUpdateFirmware treats as "do nothing".
        return dialog.ShowModal() == wxID_OK ? chosenPath(dialog) : wxString();
    };
    hooks.postStop = [this]() {
        // Queued, not processed within this call; with no parent nothing is sent.
        if (GetParent()) wxQueueEvent(GetParent(), new wxCommandEvent(wxEVT_MENU, 20004));
    };
    create(parent, id, title, pos, size, style);
}

ConfigDialog::~ConfigDialog() {
    // Set first because emptying the tree can raise selection events, which onTreeSelChanged then
    // ignores. The records in ports are deleted with the tree items.
    closing = true;
    if (tree) tree->DeleteAllItems();
    pollTimer.Stop();
}

bool ConfigDialog::create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style) {
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style);
    createControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    // The root is hidden by wxTR_HIDE_ROOT, so card nodes appear at the top level.
    tree->AddRoot("Root");
    enumerateCards();
    // Timer events go to this dialog under ID_POLL_TIMER, which the event table sends to onTimer.
    pollTimer.SetOwner(this, ID_POLL_TIMER);
    pollTimer.Start(POLL_MS);
    return true;
}

void ConfigDialog::enumerateCards() {
    const wxTreeItemId root = tree->GetRootItem();
    portCount = 0;
    // Each card adds two ports, so the count runs 0, 2, ..., 98 and stops at 100 after at most 50
    // cards, never past the array.
    for (int card = 0; portCount < MAX_PORTS; ++card) {
        std::unique_ptr<CanIntf> probe;
        try {
            // The probe is closed again when probe leaves scope at the end of the iteration.
            probe = std::make_unique<CanIntf>(2 * card);
        } catch (const DraveloError&) {
            break;  // the first card that does not open ends the list
        }
        const wxTreeItemId cardNode = tree->AppendItem(root, wxString::Format("CARD %d", card), -1,
                                                       -1, new CardTreeItem(card, -1, false, 0));
        if (card == 0) tree->SelectItem(cardNode);
        for (int port = 0; port < 2; ++port) {
            // Only card 0's first port starts monitored; every port starts at bit-rate index 0,
            // the first entry of the rate list.
            auto* item = new CardTreeItem(card, port, card == 0 && port == 0, 0);
            tree->AppendItem(cardNode, port == 0 ? "Port 1" : "Port 2", -1, -1, item);
            // The array index equals 2 * card + port, the record's portIndex().
            ports[portCount++] = item;
        }
    }
}

bool ConfigDialog::Show(bool show) {
    // Only showing is refused: hiding a dialog that never showed is harmless.
    if (show && portCount == 0) {
        hooks.showMessage("No CAN cards found in system", "Message");
        return false;
    }
    return wxDialog::Show(show);
}

int ConfigDialog::getMonitoredPorts(int* out, int n) const {
    int i = 0;
    // For example, with four ports, n = 3 and only port 0 monitored at index 2, out gets {2, -1,
    // -1} and the result is 3.
    for (; i < n && i < portCount; ++i) out[i] = ports[i]->monitor ? ports[i]->bitRateIndex : -1;
    return i;
}

int ConfigDialog::getPortBitRate(int portIndex) const {
    if (portIndex < 0 || portIndex >= portCount) return -1;
    return ports[portIndex]->bitRateIndex;
}

CardTreeItem* ConfigDialog::selectedRecord() const {
    if (!tree) return nullptr;
    const wxTreeItemId selected = tree->GetSelection();
    if (!selected.IsOk()) return nullptr;
    // The hidden root carries no record, so this can be null.
    return static_cast<CardTreeItem*>(tree->GetItemData(selected));
}

void ConfigDialog::onTreeSelChanged(wxTreeEvent& event) {
    // Ignores selection events raised while the destructor empties the tree.
    if (closing) return;
    auto* item = static_cast<CardTreeItem*>(tree->GetItemData(event.GetItem()));
    if (!item) {
        cardPanel->Hide();
        portPanel->Hide();
        return;
    }
    if (item->port < 0) {
        cardPanel->Show();
        portPanel->Hide();
    } else {
        cardPanel->Hide();
        portPanel->Show();
        monitorCheck->SetValue(item->monitor);
        // Setting the controls in code raises no checkbox or combobox events, so onMonitor and
        // onBitRate do not write the values back.
        bitRateCombo->SetSelection(item->bitRateIndex);
    }
    // A made-up timer tick fills the values at once instead of up to 250 ms later.
    wxTimerEvent tick(pollTimer);
    onTimer(tick);
    // The panels were shown or hidden, so the sizer has to lay out again.
    GetSizer()->Layout();
}

void ConfigDialog::onMonitor(wxCommandEvent& event) {
    if (CardTreeItem* item = selectedRecord()) item->monitor = event.IsChecked();
}

void ConfigDialog::onBitRate(wxCommandEvent& event) {
    if (CardTreeItem* item = selectedRecord()) item->bitRateIndex = event.GetSelection();
}

// Does nothing; its button is hidden and disabled.
void ConfigDialog::onCheckUpdates(wxCommandEvent&) {}
