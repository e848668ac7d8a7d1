// The main window's commands that read and write log files, and closing.
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/SaveFinishDialog.h"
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
    if (GetToolBar()->GetToolEnabled(ID_PLAY) && services_.core->store()->getRange(nullptr, nullptr) == 0) {
        showMessage(wxString::Format(
                        "There are currently no CAN messages to save.\n\nIf you want to record new data as "
                        "it's received, first press the 'play' button to start receiving CAN messages, then "
                        "press 'save' to select a file."),
                    "Message", nullptr);
        return;
    }
    const wxString path = chooseFile(true);
    if (path.empty()) return;
    // Read only now: the run may have ended while the dialog was open, and a
    // writer that followed it would never be told to stop and would go on
    // into the next run.
    const bool running = !GetToolBar()->GetToolEnabled(ID_PLAY);
    try {
        logWriter_ = std::make_unique<LogProducer>(*services_.core->store(), services_.events, path, running);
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
    wxString report;
    if (logWriter_) {
        logWriter_->wait();
        report = logWriter_->takeHeldReport();
        logWriter_.reset();
    }
    setSaveEnabled(true);
    if (!closing_) return;
    if (!report.empty()) addCloseReport(report);
    finishClose();
}

void MainFrame::onClose(wxCloseEvent&) {
    if (closing_) {
        // Asked again while the save finishes: only the program's end may
        // make it wait less.
        if (terminating_ && logWriter_) logWriter_->hurry();
        return;
    }
    // Readers first, so the writer's last pass sees everything stored.
    services_.core->readManager().stopAll();
    if (!logWriter_) {
        Destroy();
        return;
    }
    // The save is not cut short, and the window does not wait for it in
    // here: it stays, disabled, with the event loop running, until the
    // writer's stop notice (20006) arrives. Its report is shown then.
    closing_ = true;
    logWriter_->holdReports();
    logWriter_->stop();
    if (terminating_) logWriter_->hurry();
    // The dialog outlives the writer: the report box that follows the save
    // runs an event loop in which its timer still reads the count.
    finishDialog_ = new SaveFinishDialog(
        this, wxID_ANY, _("Finishing the save"), wxDefaultPosition, wxDefaultSize, wxCAPTION,
        logWriter_->fileName(),
        [written = logWriter_->writtenCounter()] { return written->load(std::memory_order_relaxed); });
    finishDialog_->onAbandon = [this] {
        if (logWriter_) logWriter_->abandon();
    };
    disabler_ = std::make_unique<wxWindowDisabler>(finishDialog_);
    finishDialog_->Show();
}

void MainFrame::closeForTermination() {
    terminating_ = true;
    // Reports held for a box until now go where the others go.
    for (const wxString& text : closeReports_) printError(text);
    closeReports_.clear();
    Close(true);
}

void MainFrame::addCloseReport(const wxString& text) {
    if (terminating_)
        printError(text);
    else
        closeReports_.push_back(text);
}

void MainFrame::finishClose() {
    if (finishDialog_) {
        finishDialog_->Destroy();
        finishDialog_ = nullptr;
    }
    if (!closeReports_.empty()) {
        wxString text;
        for (const wxString& report : closeReports_) text += (text.empty() ? "" : "\n\n") + report;
        closeReports_.clear();
        showMessage(text, "Message", nullptr);
    }
    disabler_.reset();
    Destroy();
}
