// The main window's commands that neither read nor write log files.
#include <algorithm>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/MainFrame.h"
#include "app/core/AppCore.h"
#include "capture/MessageStore.h"
#include "tools/ConfigDialog.h"
#include "tools/core/UpdateInfo.h"
#include "views/MessageList.h"
#include "views/MsgDetail.h"

void MainFrame::onExit(wxCommandEvent&) { Close(true); }

void MainFrame::onHardware(wxCommandEvent&) {
    if (hardwareDialog_) hardwareDialog_->Show(true);
}

void MainFrame::setFilterDialog(wxWindow* dialog) { filterDialog_ = dialog; }

// Modeless: capture goes on while it is open.
void MainFrame::onFilter(wxCommandEvent&) {
    if (filterDialog_) filterDialog_->Show(true);
}

void MainFrame::onAnalyze(wxCommandEvent&) {
    if (analyzer_) analyzer_->Show(true);
}

// The command stays disabled. When run, it checks into a fresh record and
// shows nothing of the result.
void MainFrame::onCheckUpdates(wxCommandEvent&) {
    UpdateInfo info;
    info.checkForUpdate();
}

void MainFrame::setAnalyzer(wxDialog* dialog) { analyzer_ = dialog; }

void MainFrame::onMessageDetail(wxCommandEvent&) {
    if (splitter_->IsSplit()) splitter_->Unsplit(detail_);
    const bool shown = GetMenuBar()->IsChecked(ID_MESSAGE_DETAIL);
    detail_->Show(shown);
    if (shown) splitter_->SplitHorizontally(list_, detail_, -100);
}

void MainFrame::onStatusBar(wxCommandEvent&) {
    const bool shown = GetMenuBar()->IsChecked(ID_STATUS_BAR);
    statusBar_->Show(shown);
    SetStatusBar(shown ? statusBar_ : nullptr);
    Layout();
}

void MainFrame::onDecoderRaw(wxCommandEvent&) {
    services_.core->setDecoder(1);
    showDecoderMode();
}

void MainFrame::onDecoderCANopen(wxCommandEvent&) {
    services_.core->setDecoder(2);
    showDecoderMode();
}

void MainFrame::onAbout(wxCommandEvent&) {
    showMessage("Quelta Dravelo \n\nVersion " + versionString(), "About Dravelo", this);
}

void MainFrame::onPlay(wxCommandEvent&) {
    // One entry per card port in port-index order: its bit-rate index, or -1
    // when it is not monitored.
    int entries[200];
    const int count = hardwareDialog_ ? hardwareDialog_->getMonitoredPorts(entries, 200) : 0;
    if (count == 0) {
        showMessage(
            "No CAN cards found in system.  Please confirm that the hardware and drivers are installed "
            "properly and try again.",
            "Message", nullptr);
        return;
    }
    if (std::all_of(entries, entries + count, [](int entry) { return entry < 0; })) {
        showMessage(
            "Please select at least one port to monitor.\nSelect ports from the Tools->CAN Hardware "
            "dialog box.",
            "Message", nullptr);
        return;
    }
    setRunState(1);
    AppCore& core = *services_.core;
    core.readManager().resetStartTime();
    // The frames stored so far go when the first port opens, before its
    // reader stores anything; ports opening after it add to the same capture.
    // When none opens they stay, as an Open that fails leaves them.
    MessageStore* store = core.store();
    const ReadManager::OpenedHook clearStore = [store] { store->clear(); };
    // Each port reports its own failure to open. The capture goes on with
    // the ports that opened; with none, nothing runs and the window is idle.
    bool capturing = false;
    for (int port = 0; port < count; ++port)
        if (entries[port] >= 0 &&
            core.readManager().openCanPort(port, entries[port],
                                           capturing ? ReadManager::OpenedHook() : clearStore))
            capturing = true;
    if (!capturing) setRunState(0);
}

void MainFrame::onClear(wxCommandEvent&) { services_.core->store()->clear(); }

void MainFrame::onDeltaTime(wxCommandEvent&) { list_->setDeltaTime(!list_->deltaTime()); }
