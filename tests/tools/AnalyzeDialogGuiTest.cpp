// The analyser's window over the card simulator.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "tools/AnalyzeDialog.h"
#include "tools/BusData.h"

namespace {

// Five rounds of yielding let queued events run; unlike pumpUntil there is no condition, time
// bound or sleep.
void pump() {
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

// The analyser as the application makes it, over a frame of its own; its
// message boxes are kept, and every port runs at bit-rate index 0.
struct AnalyzerWindow {
    AnalyzerWindow() {
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        dialog = new AnalyzeDialog(frame, 20403, "CAN bus analyzer", wxDefaultPosition,
                                   wxSize(400, 300));
        // Message text is collected instead of shown in a box, so no test waits on a modal window
        // and tests can compare the text.
        dialog->showMessage = [this](const wxString& text) {
            messages.push_back(text.ToStdString());
        };
        // Records each port the dialog asks a rate for and answers with rateIndex, which a test
        // may change between runs.
        dialog->portBitRate = [this](int port) {
            askedPorts.push_back(port);
            return rateIndex;
        };
    }
    ~AnalyzerWindow() {
        // The frame is destroyed rather than deleted, and the pump gives the event loop a chance
        // to finish that before the next test.
        frame->Destroy();
        pump();
    }
    void start() {
        // The event goes straight to the dialog's handler and is processed at once, so a test can
        // check the fields right after start returns.
        wxCommandEvent click(wxEVT_BUTTON, AnalyzeDialog::ID_START);
        dialog->GetEventHandler()->ProcessEvent(click);
    }
    // The index selects one of the four delay fields, in the order of the grid's labels.
    std::string delay(int which) const {
        return dialog->getDelayText(which)->GetLabel().ToStdString();
    }
    wxColour colour(int which) const { return dialog->getDelayText(which)->GetForegroundColour(); }
    std::string results() const { return dialog->getResultsText()->GetValue().ToStdString(); }

    wxFrame* frame;
    AnalyzeDialog* dialog;
    std::vector<std::string> messages;
    std::vector<int> askedPorts;
    int rateIndex = 0;
};

TEST(AnalyzeDialog, TheDialogIsMadeAsDescribed) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main");
    auto* d = new AnalyzeDialog(frame, 20403, "CAN bus analyzer");
    EXPECT_EQ(d->GetId(), 20403);
    EXPECT_EQ(d->GetTitle(), "CAN bus analyzer");
    EXPECT_EQ(d->GetName(), "dialog");
    EXPECT_TRUE(d->HasFlag(wxCAPTION));
    EXPECT_TRUE(d->HasFlag(wxSYSTEM_MENU));
    EXPECT_TRUE(d->HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(d->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(d->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    EXPECT_EQ(d->GetMinSize(), d->GetSize());  // fitted, and the fit is the minimum
    EXPECT_EQ(wxString(d->GetClassInfo()->GetClassName()), "AnalyzeDialog");
    EXPECT_FALSE(d->IsShown());

    // The labels of the grid, in their order, with the static-control id.
    std::vector<std::string> labels;
    // Static texts with an empty label are skipped, so only the labelled ones are compared, in the
    // order they were made.
    for (wxWindow* child : d->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            if (!text->GetLabel().empty()) {
                EXPECT_EQ(text->GetId(), wxID_STATIC);
                labels.push_back(text->GetLabel().ToStdString());
            }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Port:", "Falling edge delay:", "Rising edge delay:",
                                        "ACK falling delay:", "ACK rising delay:", "Results:"}));
    wxComboBox* combo = d->getPortCombo();
    EXPECT_EQ(combo->GetId(), 10013);
    EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
    EXPECT_EQ(combo->GetToolTipText(), "Select CAN port for bus to analyze");
    EXPECT_EQ(d->getResultsText()->GetId(), wxID_STATIC);
    EXPECT_TRUE(d->getResultsText()->IsMultiLine());
    EXPECT_FALSE(d->getResultsText()->IsEditable());

    // Show Data starts hidden; a later test shows it appears after a run.
    const struct {
        int id;
        const char* label;
        bool shown;
    } buttons[] = {
        {5102, "Start", true}, {wxID_CANCEL, "&Cancel", true}, {20014, "Show Data", false}};
    for (const auto& b : buttons) {
        wxWindow* w = d->FindWindow(b.id);
        ASSERT_TRUE(w) << b.id;
        EXPECT_EQ(w->GetLabel(), b.label);
        EXPECT_EQ(w->IsShown(), b.shown) << b.id;
    }
    // Start is the dialog's default button.
    EXPECT_EQ(d->GetDefaultItem(), d->FindWindow(5102));

    BusData* data = d->getBusData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetId(), 10014);
    EXPECT_EQ(data->GetTitle(), "CAN bus signal data");
    EXPECT_TRUE(data->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(data->IsShown());
    frame->Destroy();
    pump();
}

TEST(AnalyzeDialog, ShowWithoutCardsRefuses) {
    TempDir empty;
    ::setenv("QUELTACAN_DIR", empty.path().c_str(), 1);
    // With QUELTACAN_DIR pointing at an empty temporary directory no card is found, so Show
    // returns false and the refusal arrives through the message hook.
    AnalyzerWindow w;
    EXPECT_FALSE(w.dialog->Show(true));
    EXPECT_FALSE(w.dialog->IsShown());
    EXPECT_EQ(w.messages, std::vector<std::string>{"No CAN cards found in system"});
}

TEST(AnalyzeDialog, ShowListsThePortsOfEveryCardAndBlanksTheResults) {
    // Two simulated cards of two ports each give four entries, listed card by card and port by
    // port.
    SimProcess sim(2);
    ASSERT_TRUE(sim.ready()) << sim.error();
    AnalyzerWindow w;
    // The fields are filled beforehand so that the blanking done by Show can be seen.
    w.dialog->getDelayText(2)->SetLabel("old");
    w.dialog->getResultsText()->SetValue("old advice");
    EXPECT_TRUE(w.dialog->Show(true));
    EXPECT_TRUE(w.dialog->IsShown());
    wxComboBox* combo = w.dialog->getPortCombo();
    ASSERT_EQ(combo->GetCount(), 4u);
    EXPECT_EQ(combo->GetString(0), "Card 0, port 0");
    EXPECT_EQ(combo->GetString(1), "Card 0, port 1");
    EXPECT_EQ(combo->GetString(2), "Card 1, port 0");
    EXPECT_EQ(combo->GetString(3), "Card 1, port 1");
    EXPECT_EQ(combo->GetSelection(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.delay(i), "");
    EXPECT_EQ(w.results(), "");
    EXPECT_FALSE(w.dialog->getShowDataButton()->IsShown());
    EXPECT_TRUE(w.messages.empty());
    // The probing handles are gone again.
    EXPECT_EQ(sim.show(0, "handles"), 0);
    EXPECT_EQ(sim.show(2, "handles"), 0);
    // Show(false) may report false while still leaving the window hidden, so the state after the
    // call is what is checked.
    EXPECT_TRUE(w.dialog->Show(false) || !w.dialog->IsShown());
    EXPECT_FALSE(w.dialog->IsShown());
}

TEST(AnalyzeDialog, ARunShowsRatedDelaysAdviceAndTheSignalData) {
    SimProcess sim(2);
    ASSERT_TRUE(sim.ready()) << sim.error();
    // Port 3's analyser is set to a 300 ns falling delay before the run; the other values come
    // from the simulator as it starts.
    ASSERT_EQ(sim.control("analyser 3 falling 300"), "ok");
    AnalyzerWindow w;
    ASSERT_TRUE(w.dialog->Show(true));
    // Index 3 is the fourth entry, card 1's port 1.
    w.dialog->getPortCombo()->SetSelection(3);
    w.start();
    // Exactly one rate is asked for, and it is for the selected port.
    EXPECT_EQ(w.askedPorts, std::vector<int>{3});
    EXPECT_TRUE(w.messages.empty());
    EXPECT_EQ(w.delay(0), "300 ns");
    // The colour follows the value: 300 ns comes out orange and 175 ns black.
    EXPECT_EQ(w.colour(0), wxColour(240, 130, 20));
    EXPECT_EQ(w.delay(1), "175 ns");
    EXPECT_EQ(w.colour(1), *wxBLACK);
    EXPECT_EQ(w.delay(2), "300 ns");
    EXPECT_EQ(w.delay(3), "250 ns");
    EXPECT_EQ(w.results(), "Slow falling edges.  Check cabling.\n");
    // The recording measured was port 3's: card 1's port 1 lines.
    EXPECT_EQ(w.dialog->getAnalyzer().txMask, 0x4000);
    EXPECT_EQ(w.dialog->getAnalyzer().rxMask, 0x8000);

    ASSERT_TRUE(w.dialog->getShowDataButton()->IsShown());
    BusData* data = w.dialog->getBusData();
    EXPECT_FALSE(data->IsShown());
    // Two presses of Show Data give back the same BusData window, still shown, so a second press
    // makes no new one.
    for (int i = 0; i < 2; ++i) {
        wxCommandEvent click(wxEVT_BUTTON, AnalyzeDialog::ID_SHOW_DATA);
        w.dialog->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(w.dialog->getBusData(), data);
        EXPECT_TRUE(data->IsShown());
    }
    EXPECT_EQ(data->GetParent(), w.dialog);
    EXPECT_EQ(data->GetId(), AnalyzeDialog::ID_BUS_DATA);
    EXPECT_EQ(data->GetTitle(), "CAN bus signal data");
    EXPECT_EQ(data->getTrace().ackStartTick, 41 * 40);  // 40 MHz, 1,000,000 bit/s

    // No acknowledge on the next run: red "None seen" for both ACK values.
    ASSERT_EQ(sim.control("analyser 3 ack 0"), "ok");
    // A 150 ns falling delay on this run turns the first field black again.
    ASSERT_EQ(sim.control("analyser 3 falling 150"), "ok");
    w.start();
    EXPECT_EQ(w.delay(0), "150 ns");
    EXPECT_EQ(w.colour(0), *wxBLACK);
    EXPECT_EQ(w.delay(2), "None seen");
    EXPECT_EQ(w.colour(2), *wxRED);
    EXPECT_EQ(w.delay(3), "None seen");
    EXPECT_EQ(w.results(), "No ACK seen.  Are other devices connected?\n");
    EXPECT_EQ(data->getTrace().ackStartTick, 41 * 40);  // the slot is there, without an ACK

    // Showing the dialog again blanks it and takes the data away (the
    // library reports false for a window already shown).
    w.dialog->Show(true);
    EXPECT_TRUE(w.dialog->IsShown());
    // Show Data is hidden again and the results are empty.
    EXPECT_FALSE(w.dialog->getShowDataButton()->IsShown());
    EXPECT_EQ(w.results(), "");
}

TEST(AnalyzeDialog, ARefusingCardOrABusyBusLeavesTheFieldsAsTheyWere) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    AnalyzerWindow w;
    ASSERT_TRUE(w.dialog->Show(true));
    // A run with the simulator's defaults first fills the fields, so the failed runs below can be
    // seen to leave them alone.
    w.start();
    ASSERT_EQ(w.results(), "Looks good");
    const struct {
        const char* setting;
        const char* message;
    } cases[] = {
        {"refuse", "You must update this card's firmware before using this feature."},
        {"busy",
         "Unable to analyze bus because other nodes are currently transmitting.\n"
         "Please reset all other nodes on the network and then try again"},
    };
    for (const auto& c : cases) {
        // Each failure setting is turned on for one run and turned off at the end of the loop, so
        // the next case starts from a working card.
        ASSERT_EQ(sim.control(std::string("analyser 0 ") + c.setting + " 1"), "ok");
        w.messages.clear();
        w.start();
        // Exactly one message per failed run, and the fields still hold the first run's values.
        EXPECT_EQ(w.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(w.delay(0), "150 ns");
        EXPECT_EQ(w.delay(3), "250 ns");
        EXPECT_EQ(w.results(), "Looks good");
        EXPECT_EQ(sim.show(0, "open"), 0);
        ASSERT_EQ(sim.control(std::string("analyser 0 ") + c.setting + " 0"), "ok");
    }
}

TEST(AnalyzeDialog, OtherErrorsAreShownAndThenWhatWasMeasured) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    AnalyzerWindow w;
    ASSERT_TRUE(w.dialog->Show(true));
    w.rateIndex = -1;  // the hardware dialog knows no rate for the port
    w.start();
    EXPECT_EQ(w.messages, std::vector<std::string>{"Unknown baud rate: -1"});
    // After the error all four fields read a red "None seen", since nothing was measured.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.delay(i), "None seen");
        EXPECT_EQ(w.colour(i), *wxRED);
    }
    EXPECT_EQ(w.results(),
              "No falling edges detected.  Check shorted bus.\n"
              "No rising edges detected.  Check cabling\n"
              "No ACK seen.  Are other devices connected?\n");
    EXPECT_FALSE(w.dialog->getShowDataButton()->IsShown());
}

// What the process writes to its standard error (where GTK's own
// complaints go) while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        // Flushing first sends text already buffered to the old target rather than into the
        // capture.
        std::fflush(stderr);
        // A duplicate of descriptor 2 keeps the original target so the destructor can put it back.
        saved_ = ::dup(2);
        const int fd = ::open(dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    std::string text() {
        // Flushing makes everything written so far reach the file before it is read.
        std::fflush(stderr);
        return readWholeFile(dir_.file("stderr"));
    }

private:
    TempDir dir_;
    int saved_;
};

// The most advice a run gives (slow edges, no ACK, reflections from a long
// stub) shows whole: each line on a row of its own and nothing to scroll.
// The box used to be about a line and a half high, and GTK complained each
// time it laid out or scrolled the box's cramped scroll bar.
TEST(AnalyzeDialog, TheResultsBoxShowsFourLinesOfAdviceWhole) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    // Slow edges both ways, no acknowledge and a long stub give the most advice a run produces.
    for (const char* setting : {"falling 600", "rising 600", "ack 0", "stub 2000"})
        ASSERT_EQ(sim.control(std::string("analyser 0 ") + setting), "ok") << setting;
    AnalyzerWindow w;
    wxTextCtrl* box = w.dialog->getResultsText();
    // Capture starts before Show, so complaints made while laying out the dialog are caught.
    StandardErrorCapture gtk;
    ASSERT_TRUE(w.dialog->Show(true));
    pump();
    // The client area is at least four character heights tall before any text is in the box.
    EXPECT_GE(box->GetClientSize().y, 4 * box->GetCharHeight());

    w.start();
    const std::string lines[4] = {"Very slow falling edges.  Check cabling.\n",
                                  "Very slow rising edges.  Check termination.\n",
                                  "No ACK seen.  Are other devices connected?\n", "Detected "};
    // rfind from position 0 matches only at the start, so this checks that the results begin with
    // the three full lines and the first word of the stub line.
    ASSERT_EQ(w.results().rfind(lines[0] + lines[1] + lines[2] + lines[3], 0), 0u) << w.results();
    // And the widest line there is: a count of five digits.
    box->SetValue(lines[0] + lines[1] + lines[2] +
                  "Detected 12800 unexpected receive edges.  Check for long stubs.");
    for (int i = 0; i < 10; ++i) pump();
    box->ShowPosition(box->GetLastPosition());  // as a reader scrolls to the end
    for (int i = 0; i < 10; ++i) pump();
    // Each line starts a row and ends on it (the last one too).
    const int pitch = box->PositionToCoords(box->XYToPosition(0, 1)).y;
    EXPECT_GE(pitch, box->GetCharHeight());
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(box->PositionToCoords(box->XYToPosition(0, line)).y, line * pitch) << line;
    // The last character sits on row 3, so the last line does not wrap either.
    EXPECT_EQ(box->PositionToCoords(box->GetLastPosition() - 1).y, 3 * pitch);
    // The visible part of the text (the scroll bar's page) holds all of it.
    EXPECT_GE(box->GetScrollThumb(wxVERTICAL), box->GetScrollRange(wxVERTICAL));
    EXPECT_EQ(box->GetScrollPos(wxVERTICAL), 0);
    // The GTK allocation complaint must not show up on standard error while the box is laid out
    // and scrolled.
    EXPECT_EQ(gtk.text().find("gtk_box_gadget_distribute"), std::string::npos) << gtk.text();
}

TEST(AnalyzeDialog, TheMainWindowsCommandShowsIt) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    FrameFixture fx;
    auto* dialog = new AnalyzeDialog(fx.frame, 20403, "CAN bus analyzer");
    // The dialog is handed to the main window, whose analyse command shows it; one simulated card
    // gives two ports in the combo.
    fx.frame->setAnalyzer(dialog);
    EXPECT_TRUE(fx.menuEnabled(ID_ANALYZE));
    EXPECT_FALSE(dialog->IsShown());
    fx.command(ID_ANALYZE);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->getPortCombo()->GetCount(), 2u);
    fx.close();
}

}  // namespace
