// dravelo-decode: reads log files through the program's own capture path
// (read manager, reader threads, store, active decoder) without a window and
// prints what the message list would show. A test tool, not a user feature.
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "app/core/AppCore.h"
#include "tests/decode/DecodeOptions.h"
#include "tests/decode/RowPrinter.h"
#include "tests/decode/ToolEvents.h"

namespace {

// As the main window does: each finished file has the finished readers
// removed; the stop that follows the last one ends the run.
void waitForAllFiles(ReadManager& readers, ToolEvents& events) {
    for (;;) {
        switch (events.next()) {
            case ToolEvents::kReaderFinished:
                readers.reapFinished();
                break;
            case ToolEvents::kStop:
                return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    DecodeOptions options;
    if (const int status = parseDecodeOptions(argc, argv, options)) return status;

    wxInitializer library(argc, argv);
    if (!library.IsOk()) {
        std::fprintf(stderr, "dravelo-decode: cannot initialise wxWidgets\n");
        return 1;
    }
    wxLog::DisableTimestamp();
    delete wxLog::SetActiveTarget(new wxLogStderr());

    ToolEvents events;
    AppCore core;
    core.createStore();
    core.connectCapture(&events, nullptr);
    core.setDecoder(options.mode);

    bool allOpen = true;
    for (const std::string& file : options.files)
        allOpen =
            core.readManager().openLogFile(wxString(file.c_str(), *wxConvFileName)) && allOpen;
    if (!allOpen) return 2;  // the core stops the readers that did open
    waitForAllFiles(core.readManager(), events);

    RowPrinter(*core.store(), *core.parser(), options).printAll();
    wxLog::FlushActive();
    return 0;
}
