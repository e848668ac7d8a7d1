#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <array>
#include <functional>

class CardTreeItem;
class wxCheckBox;
class wxComboBox;
class wxPanel;
class wxStaticText;

// Identifiers of the hardware dialog and its controls.
enum : int {
    ID_CONFIG_DIALOG = 20400,
    ID_MONITOR_CHECK = 10000,
    ID_BIT_RATE_COMBO = 10001,
    ID_CARD_TREE = 10005,
    ID_CARD_PANEL = 10007,
    ID_PORT_PANEL = 10009,
    ID_UPDATE_DRIVER = 10011,
    ID_UPDATE_FIRMWARE = 20200,
    ID_CHECK_UPDATES_BUTTON = 20201,
    ID_RESET_CARD = 20202,
    ID_POLL_TIMER = 21000,
};

// The hardware dialog: the cards found at start-up with their two ports in a
// tree, live values of the selected card or port every 250 ms, each port's
// monitor flag and bit-rate index (used by Play and the bus analyser),
// firmware update and card reset. One instance, created hidden at start-up and
// shown modeless.
class ConfigDialog : public wxDialog {
public:
    static constexpr int MAX_PORTS = 100;
    static constexpr int POLL_MS = 250;

    // What the dialog asks of the rest of the program, replaceable so that
    // it can be driven without a person at the screen.
    struct Hooks {
        // A message box captioned caption, OK, centred.
        std::function<void(const wxString& text, const wxString& caption)> showMessage;
        // The firmware file to load; empty when the user cancelled.
        std::function<wxString()> chooseFirmwareFile;
        // Posts Stop (20004) to the main window; the default posts it to the parent.
        std::function<void()> postStop;
        // Waits between firmware upload attempts (null: as long as asked).
        std::function<void(int ms)> pause;
    };

    ConfigDialog();  // for dynamic creation: builds no window
    ConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 400),
                 long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~ConfigDialog() override;

    bool create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void createControls();
    // Refuses to show while no card was found.
    bool Show(bool show = true) override;

    // One entry per port in port-index order, min(n, ports) of them: the
    // port's bit-rate index when it is monitored, else -1. Returns the count.
    int getMonitoredPorts(int* out, int n) const;
    // The port's bit-rate index, monitored or not; -1 for no such port.
    int getPortBitRate(int portIndex) const;

    void onTreeSelChanged(wxTreeEvent& event);
    void onUpdateFirmware(wxCommandEvent& event);
    void onReset(wxCommandEvent& event);
    void onCheckUpdates(wxCommandEvent& event);
    void onBitRate(wxCommandEvent& event);
    void onMonitor(wxCommandEvent& event);
    void onTimer(wxTimerEvent& event);

    Hooks hooks;

private:
    friend class ConfigDialogFixture;  // the tests look at the controls

    void enumerateCards();
    CardTreeItem* selectedRecord() const;
    void showCardValues(const CardTreeItem& item);
    void showPortValues(CardTreeItem& item);
    void showUnavailable(const CardTreeItem& item);

    std::array<CardTreeItem*, MAX_PORTS> ports{};
    int portCount = 0;
    wxTreeCtrl* tree = nullptr;
    wxPanel* cardPanel = nullptr;
    wxStaticText* cardTypeText = nullptr;
    wxStaticText* serialText = nullptr;
    wxStaticText* firmwareText = nullptr;
    wxStaticText* driverText = nullptr;
    wxPanel* portPanel = nullptr;
    wxComboBox* bitRateCombo = nullptr;
    wxStaticText* txErrorsText = nullptr;
    wxStaticText* rxErrorsText = nullptr;
    wxStaticText* handlesText = nullptr;
    wxStaticText* statusText = nullptr;
    wxStaticText* loadText = nullptr;
    wxCheckBox* monitorCheck = nullptr;
    wxTimer pollTimer;
    bool closing = false;

    wxDECLARE_DYNAMIC_CLASS(ConfigDialog);
    wxDECLARE_EVENT_TABLE();
};
