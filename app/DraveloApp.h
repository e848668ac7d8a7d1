#pragma once

#include <wx/app.h>
#include <wx/gdicmn.h>

#include "app/core/AppCore.h"
#include "capture/CaptureEvents.h"

class MainFrame;
class ConfigDialog;
class Filter;
class AnalyzeDialog;

// Menu-command identifiers that worker threads and the application post to
// the main window.
enum : int {
    ID_STOP = 20004,
    ID_LOG_WRITER_STOPPED = 20006,
    ID_READER_FINISHED = 20101,
    ID_ANALYZE_DIALOG = 20403,
};

// The application object in windowed mode. It owns the shared objects through
// its windowless core and implements the capture events by queueing commands
// to the main window, so worker threads never touch a window themselves.
class DraveloApp : public wxApp, public CaptureEvents {
public:
    // The command line as the program was given it: the toolkit's own copy
    // drops arguments that are not text in the locale's encoding.
    DraveloApp(int rawArgc, char** rawArgv);
    ~DraveloApp() override;

    bool OnInit() override;

    void setDecoder(int mode) { core.setDecoder(mode); }
    void postStop();

    MessageStore* store() const { return core.store(); }
    Parser* parser() const { return core.parser(); }
    int mode() const { return core.mode(); }

    // CaptureEvents
    void readerFileEnded() override;
    void stopRequested() override;
    void logWriterStopped() override;
    void reportError(const wxString& text) override;

    MainFrame* mainFrame = nullptr;
    ConfigDialog* configDialog = nullptr;
    Filter* filterDialog = nullptr;
    AnalyzeDialog* analyzeDialog = nullptr;
    AppCore core;

private:
    void postCommand(int id);
    // Ends the open dialogs, then closes the main window once their loops
    // have returned (SIGTERM).
    void closeAfterDialogs(int roundsLeft);

    int rawArgc_;
    char** rawArgv_;
};

// The main window's size on a screen of this size: 90 %, at most 800 x 600.
wxSize mainWindowSize(int screenWidth, int screenHeight);

// The hardware dialog, the filter dialog and the bus analyser, made hidden as
// children of the main window and handed to it.
struct ToolDialogs {
    ConfigDialog* config = nullptr;
    Filter* filter = nullptr;
    AnalyzeDialog* analyze = nullptr;
};
ToolDialogs createToolDialogs(MainFrame* frame);

// The one application object (valid only in windowed mode).
DraveloApp& wxGetApp();
