// dravelo-decode: reads log files, or captures from card ports for a while,
// through the program's own capture path (read manager, reader threads,
// store, active decoder) without a window and prints what the message list
// would show. A test tool, not a user feature.
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/core/AppCore.h"
#include "capture/FileNames.h"
#include "filters/FilterSetup.h"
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

// Command-line text as the user typed it; bytes that are not UTF-8 are kept
// one character each rather than lost.
wxString argumentText(const std::string& arg) {
    const wxString text = wxString::FromUTF8(arg.c_str());
    if (text.empty() && !arg.empty()) return wxString(arg.c_str(), wxConvISO8859_1);
    return text;
}

// The elements and the expression, as the filter dialog would take them;
// false after printing what the dialog would have shown.
bool setUpFilter(const DecodeOptions& options, FilterSetup& filter) {
    wxString error;
    for (const std::string& element : options.elements) {
        if (!filter.addElement(argumentText(element), &error)) {
            std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
            return false;
        }
    }
    if (options.hasFilter && !filter.setExpression(argumentText(options.filter), &error)) {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
        return false;
    }
    return true;
}

// As Play and Stop do: one start time for every port, a reader per port,
// then every reader stopped after the time given.
bool captureFromPorts(ReadManager& readers, const DecodeOptions& options) {
    readers.resetStartTime();
    bool allOpen = true;
    for (const DecodeOptions::CapturePort& port : options.capture)
        allOpen = readers.openCanPort(port.portIndex, port.bitRateIndex) && allOpen;
    if (!allOpen) return false;  // the core stops the readers that did open
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    readers.stopAll();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DecodeOptions options;
    if (const int status = parseDecodeOptions(argc, argv, options)) return status;

    // The arguments are read above from their bytes; the library would warn
    // about a file name that is not text in the locale's encoding.
    int libraryArgc = 1;
    wxInitializer library(libraryArgc, argv);
    if (!library.IsOk()) {
        std::fprintf(stderr, "dravelo-decode: cannot initialise wxWidgets\n");
        return 1;
    }
    wxLog::DisableTimestamp();
    delete wxLog::SetActiveTarget(new wxLogStderr());

    // Parsed before any file is opened. Declared before the core, so it
    // outlives every reader that asks it for the filter.
    FilterSetup filter;
    if (!setUpFilter(options, filter)) return 2;

    ToolEvents events;
    AppCore core;
    core.createStore();
    core.connectCapture(&events, &filter.source());
    core.setDecoder(options.mode);

    if (!options.capture.empty()) {
        if (!captureFromPorts(core.readManager(), options)) return 2;
    } else {
        bool allOpen = true;
        for (const std::string& file : options.files)
            allOpen = core.readManager().openLogFile(fileNameFromBytes(file)) && allOpen;
        if (!allOpen) return 2;  // the core stops the readers that did open
        waitForAllFiles(core.readManager(), events);
    }

    RowPrinter(*core.store(), *core.parser(), options).printAll();
    wxLog::FlushActive();
    // A source that failed while it was read has been reported; what it gave
    // before is printed, but the run is not complete.
    return events.errorReported() ? 1 : 0;
}
