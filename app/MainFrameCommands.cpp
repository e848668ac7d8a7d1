// The main window's commands that neither read nor write log files.
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include "app/MainFrame.h"
#include "app/core/AppCore.h"
#include "capture/MessageStore.h"
#include "views/MessageList.h"
#include "views/MsgDetail.h"

void MainFrame::onExit(wxCommandEvent&) { Close(true); }

// The hardware dialog, the filter dialog and the update check are not part
// of this build: their commands are created disabled. The bus analyser's is
// enabled when the application hands the analyser over (setAnalyzer).
void MainFrame::onHardware(wxCommandEvent&) {}
void MainFrame::onFilter(wxCommandEvent&) {}
void MainFrame::onAnalyze(wxCommandEvent&) {
    if (analyzer_) analyzer_->Show(true);
}
void MainFrame::onCheckUpdates(wxCommandEvent&) {}

void MainFrame::setAnalyzer(wxDialog* dialog) {
    analyzer_ = dialog;
    GetMenuBar()->Enable(ID_ANALYZE, dialog != nullptr);
}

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

void MainFrame::onDecoderRaw(wxCommandEvent&) { services_.core->setDecoder(1); }

void MainFrame::onDecoderCANopen(wxCommandEvent&) { services_.core->setDecoder(2); }

void MainFrame::onAbout(wxCommandEvent&) {
    showMessage("Quelta Dravelo \n\nVersion " + versionString(), "About Dravelo", this);
}

void MainFrame::onPlay(wxCommandEvent&) {
    // No card access in this build: the search for monitored ports finds no
    // card.
    showMessage(
        "No CAN cards found in system.  Please confirm that the hardware and drivers are installed "
        "properly and try again.",
        "Message", nullptr);
}

void MainFrame::onClear(wxCommandEvent&) { services_.core->store()->clear(); }

void MainFrame::onDeltaTime(wxCommandEvent&) { list_->setDeltaTime(!list_->deltaTime()); }
