/*
 * Builds and drives the bus-analyser dialog. Show refills the port list by probing cards. Start
 * hands the chosen port and its bit-rate index to the BusAnalyzer member, and the run's outcome
 * decides what follows: only a message, or rated delays with advice, or also a signal trace for
 * the BusData window. showResults and showDelay read the analyzer's counts and sums after a run
 * and turn them into four coloured labels and an advice text. The results box is sized once, at
 * creation, to fit the largest advice any run can produce. showMessage and portBitRate are
 * replaceable function members, and every constructor installs the message-box default for
 * showMessage.
 */
#include "tools/AnalyzeDialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/arrstr.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <set>

#include "capture/DraveloError.h"
#include "capture/Utils.h"
#include "card/CanIntf.h"
#include "tools/BusData.h"
#include "tools/core/SignalTrace.h"

namespace {
const char* const kNeedsFirmware =
    "You must update this card's firmware before using this feature.";
const char* const kBusBusy =
    "Unable to analyze bus because other nodes are currently transmitting.\n"
    "Please reset all other nodes on the network and then try again";

// The results box shows every advice a run can give whole, each line on a
// row of its own, at the box's font: the toolkit's default height holds
// about one line, and the 300 pixels of width cut most advice lines in two.
// The count of unexpected edges is widest when every sample word of every
// recording had one.
wxSize resultsBoxSize(const wxTextCtrl* box) {
    int rows = 1;
    // The runs share their lines: each distinct one is measured once, as the
    // dialog is made at start-up.
    std::set<wxString> lines;
    // 256 values of c give every combination of four classes 0-3, two bits each; for example c =
    // 0x1B gives {3, 2, 1, 0}, since shifts bind tighter than the masks.
    for (int c = 0; c < 256; ++c) {
        const int classes[4] = {c & 3, c >> 2 & 3, c >> 4 & 3, c >> 6 & 3};
        const wxString advice =
            BusAnalyzer::advice(classes, BusAnalyzer::PASSES * BusAnalyzer::MAX_SAMPLES);
        int count = 0;
        // The escape character '\0' turns escaping off, and empty pieces are skipped so that a
        // trailing newline does not count as a row.
        for (const wxString& line : wxSplit(advice, '\n', '\0')) {
            if (line.empty()) continue;
            ++count;
            lines.insert(line);
        }
        // rows ends as the largest line count of any combination, so the box is tall enough for
        // the longest advice.
        rows = std::max(rows, count);
    }
    // Starting at 300 keeps the box at least as wide as the width given when it is created.
    int widest = 300;
    for (const wxString& line : lines) widest = std::max(widest, box->GetTextExtent(line).x);
    // GetSizeFromTextSize adds the control's own margins to the widest text, and the height is one
    // character height per row plus the window border.
    return wxSize(box->GetSizeFromTextSize(widest).x,
                  rows * box->GetCharHeight() + box->GetWindowBorderSize().y);
}
}  // namespace

// Registers the class so that it can be created by name through the default constructor, which
// builds no window.
wxIMPLEMENT_DYNAMIC_CLASS(AnalyzeDialog, wxDialog);

// Start runs onAnalyze and Show Data runs onShowData; Cancel, with wxID_CANCEL, is left to
// wxDialog's own handling.
wxBEGIN_EVENT_TABLE(AnalyzeDialog, wxDialog)
    EVT_BUTTON(AnalyzeDialog::ID_START, AnalyzeDialog::onAnalyze)
        EVT_BUTTON(AnalyzeDialog::ID_SHOW_DATA, AnalyzeDialog::onShowData) wxEND_EVENT_TABLE()

            AnalyzeDialog::AnalyzeDialog() {
    // The full constructor delegates to this one, so showMessage is set before create builds
    // anything that could call it.
    showMessage = [](const wxString& text) { wxMessageBox(text, "Message", wxOK | wxCENTRE); };
}

AnalyzeDialog::AnalyzeDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style)
    : AnalyzeDialog() {
    create(parent, id, title, pos, size, style);
}

bool AnalyzeDialog::create(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style) {
    // Keeps command events from the dialog's controls from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style, "dialog");
    createControls();
    // Fit sizes the dialog to its sizer and SetSizeHints makes that the minimum size, so the
    // window cannot be shrunk below what the results box needs.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    // The signal-data window is a separate child dialog made after the layout is fitted, so it
    // takes no part in this dialog's sizers; it stays hidden until onShowData.
    busData = new BusData(this, ID_BUS_DATA, _("CAN bus signal data"), wxDefaultPosition,
                          wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    return true;
}

void AnalyzeDialog::createControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // Two columns: labels in column 0 and values in column 1, which grows. Row 5 is the results
    // row (row 0 port, rows 1-4 delays), so extra height goes to the results box.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(5);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);

    auto label = [this, grid](const wxString& text, int flags) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, flags | wxALL, 5);
    };
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
    label(_("Port:"), labelFlags);
    portCombo = new wxComboBox(this, ID_PORT_COMBO, "", wxDefaultPosition, wxSize(200, -1), 0,
                               nullptr, wxCB_READONLY);
    portCombo->SetToolTip(_("Select CAN port for bus to analyze"));
    grid->Add(portCombo, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const wxString delayLabels[4] = {_("Falling edge delay:"), _("Rising edge delay:"),
                                     _("ACK falling delay:"), _("ACK rising delay:")};
    // Pointers to the four members let the loop fill them in the order of the labels, the same
    // order getDelayText uses.
    wxStaticText** delayTexts[4] = {&fallingText, &risingText, &ackFallingText, &ackRisingText};
    for (int i = 0; i < 4; ++i) {
        label(delayLabels[i], labelFlags);
        *delayTexts[i] = new wxStaticText(this, wxID_STATIC, "");
        grid->Add(*delayTexts[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    // Aligned right only and not centred, so the label stays at the top of the tall results row.
    label(_("Results:"), wxALIGN_RIGHT);
    resultsText = new wxTextCtrl(this, wxID_STATIC, "", wxDefaultPosition, wxSize(300, -1),
                                 wxTE_MULTILINE | wxTE_READONLY);
    // Needs the control to exist so that its font can be measured; the sizer then uses this size
    // as the box's best size.
    resultsText->SetInitialSize(resultsBoxSize(resultsText));
    grid->Add(resultsText, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, ""), wxHORIZONTAL);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // The buttons are children of the static box, which the sizer draws around them.
    wxWindow* box = buttons->GetStaticBox();
    auto* start = new wxButton(box, ID_START, _("Start"));
    // Makes Enter start a run.
    start->SetDefault();
    buttons->Add(start, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(box, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 5);
    showDataButton = new wxButton(box, ID_SHOW_DATA, _("Show Data"));
    buttons->Add(showDataButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Shown once a run has completed and there is a recording to look at.
    showDataButton->Hide();
}

wxStaticText* AnalyzeDialog::getDelayText(int which) const {
    wxStaticText* const texts[4] = {fallingText, risingText, ackFallingText, ackRisingText};
    // Index 0 falling, 1 rising, 2 ACK falling, 3 ACK rising; any other index gives null.
    return which >= 0 && which < 4 ? texts[which] : nullptr;
}

bool AnalyzeDialog::Show(bool show) {
    if (!show) return wxDialog::Show(false);
    portCombo->Clear();
    // Each show probes again, so cards added or removed since the last show are picked up.
    for (int card = 0;; ++card) {
        try {
            // Opening the card's first port, 2 * card, tests that the card exists; the object is
            // closed again at the end of the try block.
            CanIntf probe(2 * card);
        } catch (const DraveloError&) {
            break;  // the first card that is not there ends the list
        }
        // Two entries per card, so the combo index equals the port index 2 * card + port, which
        // onAnalyze passes on.
        portCombo->Append(wxString::Format("Card %d, port 0", card));
        portCombo->Append(wxString::Format("Card %d, port 1", card));
    }
    // With no card, the dialog stays hidden and the caller gets false.
    if (portCombo->GetCount() == 0) {
        showMessage("No CAN cards found in system");
        return false;
    }
    portCombo->SetSelection(0);
    // Clears what the previous run left: the four delay labels, the advice and the Show Data
    // button; Layout accounts for the hidden button.
    for (int i = 0; i < 4; ++i) getDelayText(i)->SetLabel("");
    resultsText->Clear();
    showDataButton->Hide();
    Layout();
    return wxDialog::Show(true);
}

void AnalyzeDialog::onAnalyze(wxCommandEvent&) {
    const int port = portCombo->GetSelection();
    // wxNOT_FOUND when nothing is selected; then the press does nothing.
    if (port == wxNOT_FOUND) return;
    // portBitRate may be left empty, and the analyzer is then given -1 for an unknown bit rate.
    const RunResult result = analyzer.run(port, portBitRate ? portBitRate(port) : -1);
    switch (result.outcome) {
        // The firmware and bus-busy outcomes show only their message and leave the previous
        // display as it was.
        case RunOutcome::NEEDS_FIRMWARE:
            showMessage(kNeedsFirmware);
            return;
        case RunOutcome::BUS_BUSY:
            showMessage(kBusBusy);
            return;
        case RunOutcome::FAILED:
            // A failed run still shows the delays from whatever the analyzer holds, but it sets no
            // new trace.
            showMessage(result.errorText);
            showResults();
            return;
        case RunOutcome::COMPLETED:
            showResults();
            // Only a completed run updates the trace and reveals Show Data, and Layout places the
            // newly shown button.
            busData->setTrace(makeSignalTrace(analyzer));
            showDataButton->Show();
            Layout();
            return;
    }
}

void AnalyzeDialog::showResults() {
    // The ACK window is 70% to 80% of the bit time: at bitNs 2000 it runs from 1400 to 1600 ns.
    // The edge delays use the fixed bounds instead.
    const int ackLow = roundToInt(analyzer.bitNs * 0.7);
    const int ackHigh = roundToInt(analyzer.bitNs * 0.8);
    const BusAnalyzer& a = analyzer;
    // The order of the classes is the order advice receives them in, and it matches the four-class
    // order that resultsBoxSize enumerates.
    const int classes[4] = {
        showDelay(a.fallingCount, a.fallingSum, BusAnalyzer::EDGE_LOW_NS, BusAnalyzer::EDGE_HIGH_NS,
                  fallingText),
        showDelay(a.risingCount, a.risingSum, BusAnalyzer::EDGE_LOW_NS, BusAnalyzer::EDGE_HIGH_NS,
                  risingText),
        showDelay(a.ackFallingCount, a.ackFallingSum, ackLow, ackHigh, ackFallingText),
        showDelay(a.ackRisingCount, a.ackRisingSum, ackLow, ackHigh, ackRisingText),
    };
    // Clear and then AppendText replaces the advice of the previous run.
    resultsText->Clear();
    resultsText->AppendText(BusAnalyzer::advice(classes, a.unexpectedEdges));
}

int AnalyzeDialog::showDelay(int count, int sum, int lowNs, int highNs, wxStaticText* text) {
    const DelayRating rating = analyzer.rateDelay(count, sum, lowNs, highNs);
    // Class 1 is black and class 2 orange; every other class, 0 and 3 included, is red.
    switch (rating.delayClass) {
        case 1:
            text->SetForegroundColour(*wxBLACK);
            break;
        case 2:
            text->SetForegroundColour(wxColour(240, 130, 20));
            break;
        default:
            text->SetForegroundColour(*wxRED);
    }
    text->SetLabel(rating.text);
    // The class goes back to showResults for the advice.
    return rating.delayClass;
}

void AnalyzeDialog::onShowData(wxCommandEvent&) {
    // Shows the trace set by the last completed run.
    busData->Show(true);
}
