// The main window's commands that read and write log files, and closing.
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/MainFrame.h"
#include "app/core/AppCore.h"
#include "capture/MessageStore.h"


MainFrame::~MainFrame() = default;

bool MainFrame::hasLogWriter() const { return logWriter_ != nullptr; }

void MainFrame::onOpen(wxCommandEvent&) {
    const wxString path = chooseFile(false);
    if (!path.empty()) openLogFile(path);
}

void MainFrame::openLogFile(const wxString&) {
    setRunState(2);
    services_.core->store()->clear();
}

void MainFrame::onSave(wxCommandEvent&) {
    if (GetToolBar()->GetToolEnabled(ID_PLAY) && services_.core->store()->getRange(nullptr, nullptr) == 0) {
        showMessage(wxString::Format(
                        "There are currently no CAN messages to save.\n\nIf you want to record new data as "
                        "it's received, first press the 'play' button to start receiving CAN messages, then "
                        "press 'save' to select a file."),
                    "Message");
        return;
    }
    const wxString path = chooseFile(true);
    if (path.empty()) return;
}

void MainFrame::onStop(wxCommandEvent&) { setRunState(0); }

void MainFrame::onReaderDone(wxCommandEvent&) {}

void MainFrame::onLogStopped(wxCommandEvent&) {
    logWriter_.reset();
    setSaveEnabled(true);
}

void MainFrame::stopLogWriter(bool) {}

void MainFrame::onClose(wxCloseEvent&) {
    stopLogWriter(true);
    Destroy();
}
