// The main window's commands that read and write log files, and closing.
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/MainFrame.h"
#include "app/core/AppCore.h"
#include "capture/DraveloError.h"
#include "capture/LogProducer.h"
#include "capture/MessageStore.h"
#include "capture/ReadManager.h"

MainFrame::~MainFrame() = default;

bool MainFrame::hasLogWriter() const { return logWriter_ != nullptr; }

void MainFrame::onOpen(wxCommandEvent&) {
    const wxString path = chooseFile(false);
    if (!path.empty()) openLogFile(path);
}

void MainFrame::openLogFile(const wxString& path) {
    setRunState(2);
    MessageStore* store = services_.core->store();
    // The frames stored so far go only once the file has opened, and before
    // its reader stores anything: a name mistyped in the dialog must not
    // lose an unsaved capture. Errors are reported by the manager. Without a
    // reader nothing would ever end the run, so the window is idle again at
    // once.
    if (!services_.core->readManager().openLogFile(path, [store] { store->clear(); }))
        setRunState(0);
}

void MainFrame::onSave(wxCommandEvent&) {
    const bool idle = GetToolBar()->GetToolEnabled(ID_PLAY);
    if (idle && services_.core->store()->getRange(nullptr, nullptr) == 0) {
        showMessage(wxString::Format(
                        "There are currently no CAN messages to save.\n\nIf you want to record new data as "
                        "it's received, first press the 'play' button to start receiving CAN messages, then "
                        "press 'save' to select a file."),
                    "Message", nullptr);
        return;
    }
    const wxString path = chooseFile(true);
    if (path.empty()) return;
    try {
        logWriter_ = std::make_unique<LogProducer>(*services_.core->store(), services_.events, path, !idle);
    } catch (const DraveloError& error) {
        showMessage(error.message(), "Message", nullptr);
        return;
    }
    setSaveEnabled(false);
}

void MainFrame::onStop(wxCommandEvent&) {
    setRunState(0);
    services_.core->readManager().stopAll();
    // Its thread makes a last pass, ends and posts 20006, which releases it.
    if (logWriter_) logWriter_->stop();
}

void MainFrame::onReaderDone(wxCommandEvent&) { services_.core->readManager().reapFinished(); }

void MainFrame::onLogStopped(wxCommandEvent&) {
    if (logWriter_) {
        logWriter_->wait();
        logWriter_.reset();
    }
    setSaveEnabled(true);
}

void MainFrame::onClose(wxCloseEvent&) {
    // Readers first, so the writer's last pass sees everything stored.
    services_.core->readManager().stopAll();
    if (logWriter_) {
        logWriter_->stop();
        logWriter_->wait();
        // Its thread has ended: the file is complete and closed.
        logWriter_.reset();
    }
    Destroy();
}
