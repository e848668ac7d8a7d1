#include "app/DraveloApp.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "app/core/CmdLineOptions.h"

DraveloApp& wxGetApp() { return *static_cast<DraveloApp*>(wxApp::GetInstance()); }

DraveloApp::DraveloApp() = default;

DraveloApp::~DraveloApp() {
    // Readers stop before the store goes; the store never outlives its
    // decoder hook (AppCore detaches it first).
    core.shutdown();
}

bool DraveloApp::OnInit() {
    if (cmdLineOptions.parse(argc, argv) != 0) return false;
    core.createStore();
    core.setDecoder(cmdLineOptions.mode);
    // The main window arrives with its own module; until then windowed
    // start-up behaves as the command line does.
    return false;
}

void DraveloApp::postCommand(int id) {
    wxWindow* target = reinterpret_cast<wxWindow*>(mainFrame);
    if (!target) return;
    wxQueueEvent(target, new wxCommandEvent(wxEVT_MENU, id));
}

void DraveloApp::postStop() { postCommand(ID_STOP); }

void DraveloApp::readerFileEnded() { postCommand(ID_READER_FINISHED); }

void DraveloApp::stopRequested() { postStop(); }

void DraveloApp::logWriterStopped() { postCommand(ID_LOG_WRITER_STOPPED); }

void DraveloApp::reportError(const wxString& text) {
    // May come from a worker thread: show it from the event loop.
    CallAfter([text]() { wxMessageBox(text, "Message", wxOK | wxCENTRE); });
}
