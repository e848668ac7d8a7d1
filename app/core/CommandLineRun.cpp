#include "app/core/CommandLineRun.h"

#include <cstdio>
#include <exception>

#include "app/core/AppCore.h"
#include "app/core/CmdLineOptions.h"
#include "app/core/ConsoleEvents.h"
#include "capture/DraveloError.h"

int runCommandLine(const CmdLineOptions& options) {
    ConsoleEvents events;  // outlives the core and its readers
    AppCore core;
    core.createStore();
    core.connectCapture(&events, nullptr);
    core.setDecoder(options.mode);
    if (!options.hasLogFile) return 0;
    try {
        // The file opens as a reader source; the program then ends, and its
        // reader is stopped before the store goes.
        return core.readManager().openLogFile(options.getLogFile()) ? 0 : 1;
    } catch (const DraveloError& e) {
        std::printf("Error caught: %s\n", static_cast<const char*>(e.message().utf8_str()));
    } catch (const std::exception&) {
        std::printf("Error caught exception\n");
    }
    std::fflush(stdout);
    return 1;
}
