#include "app/DraveloApp.h"

#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <csignal>
#include <cstdio>

#include "app/MainFrame.h"
#include "app/ModalDialogs.h"
#include "app/core/CmdLineOptions.h"
#include "capture/DraveloError.h"
#include "filters/dialogs/Filter.h"
#include "tools/ConfigDialog.h"
#include "tools/AnalyzeDialog.h"

namespace {
// Rounds of ending dialogs that a termination request waits through before
// it closes the main window regardless.
constexpr int kTerminationRounds = 10;
}  // namespace

DraveloApp& wxGetApp() { return *static_cast<DraveloApp*>(wxApp::GetInstance()); }

wxSize mainWindowSize(int screenWidth, int screenHeight) {
    return wxSize(std::min(static_cast<int>(screenWidth * 0.9), 800),
                  std::min(static_cast<int>(screenHeight * 0.9), 600));
}

ToolDialogs createToolDialogs(MainFrame* frame) {
    // All three resize; they stay hidden until the main window shows them.
    const long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;
    ToolDialogs dialogs;
    dialogs.config = new ConfigDialog(frame, ID_CONFIG_DIALOG, _("CAN Hardware Configuration"), wxDefaultPosition,
                                      wxSize(500, 400), style);
    frame->setHardwareDialog(dialogs.config);
    dialogs.filter =
        new Filter(frame, ID_FILTER_DIALOG, _("Message Filter"), wxDefaultPosition, wxSize(400, 300), style);
    frame->setFilterDialog(dialogs.filter);
    dialogs.analyze = new AnalyzeDialog(frame, ID_ANALYZE_DIALOG, _("CAN bus analyzer"), wxDefaultPosition,
                                        wxSize(400, 300), style);
    // The analyser measures at the bit rate chosen for the port in the
    // hardware dialog.
    ConfigDialog* hardware = dialogs.config;
    dialogs.analyze->portBitRate = [hardware](int port) { return hardware->getPortBitRate(port); };
    frame->setAnalyzer(dialogs.analyze);
    return dialogs;
}

DraveloApp::DraveloApp(int rawArgc, char** rawArgv) : rawArgc_(rawArgc), rawArgv_(rawArgv) {}

DraveloApp::~DraveloApp() {
    // Readers stop before the store goes; the store never outlives its
    // decoder hook (AppCore detaches it first).
    core.shutdown();
}

bool DraveloApp::OnInit() {
    if (cmdLineOptions.parse(rawArgc_, rawArgv_) != 0) return false;
    core.createStore();
    core.connectCapture(this, nullptr);
    core.setDecoder(cmdLineOptions.mode);
    if (cmdLineOptions.commandLine) return false;  // main() runs that mode without a toolkit

    const wxSize size =
        mainWindowSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
    MainFrame::Services services;
    services.core = &core;
    services.events = this;
    auto* frame = new MainFrame(services, nullptr, ID_MAIN_FRAME, _("Dravelo Main Window"), wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN);
    frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) {
            // The filter dialog goes with the window, after the window's close
            // has stopped every reader; no reader made later may ask it.
            mainFrame = nullptr;
            filterDialog = nullptr;
            core.connectCapture(this, nullptr);
        }
        event.Skip();
    });
    mainFrame = frame;
    frame->Show(true);
    SetTopWindow(frame);
    const ToolDialogs dialogs = createToolDialogs(frame);
    configDialog = dialogs.config;
    configDialog->hooks.postStop = [this] { postStop(); };
    // From now on readers ask the filter dialog for the filter in force.
    filterDialog = dialogs.filter;
    core.connectCapture(this, filterDialog);
    analyzeDialog = dialogs.analyze;

    // A termination request closes the window as Exit does, so the log
    // writer finishes its file, even while a dialog is open.
    SetSignalHandler(SIGTERM, [](int) { wxGetApp().closeAfterDialogs(kTerminationRounds); });

    if (cmdLineOptions.hasLogFile) {
        try {
            frame->openLogFile(cmdLineOptions.getLogFile());
        } catch (const DraveloError& error) {
            std::printf("Error caught: %s\n", static_cast<const char*>(error.message().utf8_str()));
            return false;
        } catch (...) {
            std::printf("Error caught exception\n");
            return false;
        }
    }
    return true;
}

void DraveloApp::closeAfterDialogs(int roundsLeft) {
    // An open dialog runs an event loop nested in the code that showed it (a
    // command of the main window, or a queued error report), and the program
    // cannot end before that loop returns. The window is not closed from in
    // there: the command would go on in a destroyed window once its dialog
    // returned. So the dialogs are ended first, and the window is closed from
    // a later turn of the event loop, after their loops have returned. A
    // dialog shown in the meantime (an error report queued before the
    // request) is ended the same way; the rounds are bounded, so one that
    // will not end cannot keep the program turning.
    if (endModalDialogs() > 0 && roundsLeft > 0) {
        CallAfter([this, roundsLeft] { closeAfterDialogs(roundsLeft - 1); });
        return;
    }
    if (mainFrame && !IsScheduledForDestruction(mainFrame)) mainFrame->closeForTermination();
}

void DraveloApp::postCommand(int id) {
    wxWindow* target = mainFrame;
    if (!target) return;
    wxQueueEvent(target, new wxCommandEvent(wxEVT_MENU, id));
}

void DraveloApp::postStop() { postCommand(ID_STOP); }

void DraveloApp::readerFileEnded() { postCommand(ID_READER_FINISHED); }

void DraveloApp::stopRequested() { postStop(); }

void DraveloApp::logWriterStopped() { postCommand(ID_LOG_WRITER_STOPPED); }

void DraveloApp::reportError(const wxString& text) {
    // May come from a worker thread: show it from the event loop. While the
    // window waits for a save before it closes, the window shows it with the
    // save's own report before the program ends. A report that comes once
    // the window has gone has no window left to show it; a box then would
    // hold the program open after its window, so it goes to standard error.
    CallAfter([this, text]() {
        if (mainFrame && !IsScheduledForDestruction(mainFrame)) {
            if (mainFrame->isFinishingSave())
                mainFrame->addCloseReport(text);
            else
                wxMessageBox(text, "Message", wxOK | wxCENTRE);
        } else {
            std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
        }
    });
}
