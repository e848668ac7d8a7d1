#include "app/core/CommandLineRun.h"

#include "app/core/AppCore.h"
#include "app/core/CmdLineOptions.h"

int runCommandLine(const CmdLineOptions& options) {
    AppCore core;
    core.createStore();
    core.setDecoder(options.mode);
    return 0;
}
