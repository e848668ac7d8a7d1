#pragma once

#include <wx/dialog.h>

#include <functional>

#include "tools/core/BusAnalyzer.h"

class BusData;
class CanIntf;
class wxButton;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

// The bus analyser: the user picks a card port and presses "Start"; the card
// records its own lines while it sends a test frame, 50 times, and the
// dialog shows the four measured delays, rated, with advice. Created once,
// hidden, and shown modeless. The measuring is BusAnalyzer's.
class AnalyzeDialog : public wxDialog {
public:
    enum : int {
        ID_START = 5102,
        ID_SHOW_DATA = 20014,
        ID_PORT_COMBO = 10013,
        ID_BUS_DATA = 10014,
    };

    AnalyzeDialog();  // builds no window (dynamic creation)
    AnalyzeDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                  long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    bool create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void createControls();
    // True: lists the card ports and clears the results, or refuses when
    // there is no card; false hides the dialog.
    bool Show(bool show = true) override;

    void onAnalyze(wxCommandEvent& event);
    void onShowData(wxCommandEvent& event);

    int capture(CanIntf& intf) { return analyzer.capture(intf); }
    int findFrameStart() const { return analyzer.findFrameStart(); }
    bool decodesFrameAt(int start) const { return analyzer.decodesFrameAt(start); }
    void decodeCapture() { analyzer.decodeCapture(); }
    // Writes one delay value into text, coloured by its class; the class.
    int showDelay(int count, int sum, int lowNs, int highNs, wxStaticText* text);

    // The bit-rate index set for a port in the hardware dialog (-1 unknown).
    std::function<int(int portIndex)> portBitRate;
    // Shows a message box captioned "Message" (tests put their own here).
    std::function<void(const wxString& text)> showMessage;

    wxComboBox* getPortCombo() const { return portCombo; }
    wxStaticText* getDelayText(int which) const;
    wxTextCtrl* getResultsText() const { return resultsText; }
    wxButton* getShowDataButton() const { return showDataButton; }
    BusData* getBusData() const { return busData; }
    const BusAnalyzer& getAnalyzer() const { return analyzer; }

private:
    void showResults();

    BusAnalyzer analyzer;
    BusData* busData = nullptr;
    wxComboBox* portCombo = nullptr;
    wxStaticText* fallingText = nullptr;
    wxStaticText* risingText = nullptr;
    wxStaticText* ackFallingText = nullptr;
    wxStaticText* ackRisingText = nullptr;
    wxTextCtrl* resultsText = nullptr;
    wxButton* showDataButton = nullptr;

    wxDECLARE_DYNAMIC_CLASS(AnalyzeDialog);
    wxDECLARE_EVENT_TABLE();
};
