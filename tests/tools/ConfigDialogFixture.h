#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/debug.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SimProcess.h"
#include "tools/CardTreeItem.h"
#include "tools/ConfigDialog.h"

// Lets the toolkit run (layout, paints, queued events, deferred deletes)
// until the condition holds; false when it never did within the bound.
template <typename Condition>
bool pumpUntil(Condition condition, int maxMilliseconds = 5000) {
    wxStopWatch watch;
    for (;;) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (condition()) return true;
        if (watch.Time() > maxMilliseconds) return false;
        wxMilliSleep(5);
    }
}

// A hardware dialog over a simulator of its own with `cards` cards, as a child
// of a frame that stands in for the main window. Message boxes, the file
// dialog, Stop and the pauses between upload attempts go to the fixture.
// A toolkit assertion fails the test.
class ConfigDialogFixture {
public:
    explicit ConfigDialogFixture(int cards) : sim(cards) {
        wxSetAssertHandler(&ConfigDialogFixture::onAssert);
        if (!sim.ready()) {
            ADD_FAILURE() << sim.error();
            return;
        }
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        dialog = new ConfigDialog(frame, ID_CONFIG_DIALOG, "CAN Hardware Configuration");
        dialog->hooks.showMessage = [this](const wxString& text, const wxString& caption) {
            messages.emplace_back(text.ToStdString(), caption.ToStdString());
        };
        windowChooseFirmwareFile = dialog->hooks.chooseFirmwareFile;
        dialog->hooks.chooseFirmwareFile = [this] {
            ++filesAsked;
            return nextFile;
        };
        dialog->hooks.postStop = [this] { ++stops; };
        dialog->hooks.pause = [this](int ms) {
            pauses.push_back(ms);
            if (onPause) onPause();
        };
    }
    ~ConfigDialogFixture() {
        if (frame) frame->Destroy();
        pumpUntil([] { return false; }, 20);
        wxSetAssertHandler(nullptr);
    }

    static void onAssert(const wxString& file, int line, const wxString&, const wxString& cond,
                         const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " at " << file << ":"
                      << line;
    }

    // The tree's nodes under the hidden root, depth first.
    std::vector<wxTreeItemId> nodes() const {
        std::vector<wxTreeItemId> out;
        wxTreeCtrl* tree = dialog->tree;
        wxTreeItemIdValue c1, c2;
        for (wxTreeItemId card = tree->GetFirstChild(tree->GetRootItem(), c1); card.IsOk();
             card = tree->GetNextChild(tree->GetRootItem(), c1)) {
            out.push_back(card);
            for (wxTreeItemId port = tree->GetFirstChild(card, c2); port.IsOk();
                 port = tree->GetNextChild(card, c2))
                out.push_back(port);
        }
        return out;
    }
    CardTreeItem* record(const wxTreeItemId& node) const {
        return static_cast<CardTreeItem*>(dialog->tree->GetItemData(node));
    }
    // The node of a card (port -1) or of one of its ports.
    wxTreeItemId node(int card, int port) const {
        for (const wxTreeItemId& n : nodes())
            if (record(n)->card == card && record(n)->port == port) return n;
        return wxTreeItemId();
    }
    // Selects a node as the user does; its panel is filled at once.
    void select(int card, int port) { dialog->tree->SelectItem(node(card, port)); }
    // One refresh, as the timer does it.
    void tick() {
        wxTimerEvent event(dialog->pollTimer);
        dialog->onTimer(event);
    }
    // A command event from one of the dialog's controls.
    void command(wxEventType type, int id, int selection = 0) {
        wxCommandEvent event(type, id);
        event.SetInt(selection);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    static std::string text(wxWindow* w) { return w->GetLabel().ToStdString(); }

    // The dialog's controls.
    wxTreeCtrl* tree() const { return dialog->tree; }
    wxPanel* cardPanel() const { return dialog->cardPanel; }
    wxPanel* portPanel() const { return dialog->portPanel; }
    wxComboBox* combo() const { return dialog->bitRateCombo; }
    wxCheckBox* monitorCheck() const { return dialog->monitorCheck; }
    bool timerRunning() const { return dialog->pollTimer.IsRunning(); }
    // Card panel: type, serial, firmware, driver.
    std::vector<std::string> cardValues() const {
        return {text(dialog->cardTypeText), text(dialog->serialText), text(dialog->firmwareText),
                text(dialog->driverText)};
    }
    // Port panel: tx errors, rx errors, handles, status, load.
    std::vector<std::string> portValues() const {
        return {text(dialog->txErrorsText), text(dialog->rxErrorsText), text(dialog->handlesText),
                text(dialog->statusText), text(dialog->loadText)};
    }

    SimProcess sim;
    wxFrame* frame = nullptr;
    ConfigDialog* dialog = nullptr;
    std::vector<std::pair<std::string, std::string>> messages;  // text, caption
    wxString nextFile;
    int filesAsked = 0;
    // The dialog's own file dialog, which the fixture replaces.
    std::function<wxString()> windowChooseFirmwareFile;
    int stops = 0;
    std::vector<int> pauses;
    std::function<void()> onPause;
};
