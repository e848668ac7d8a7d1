#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

#include "app/DraveloApp.h"
#include "app/core/CmdLineOptions.h"
#include "app/core/CommandLineRun.h"

// Without it every start-up runs as the command line does.
static constexpr bool kWindowedModeBuilt = true;

int main(int argc, char** argv) {
    // The program reads its command line itself, from the bytes given. The
    // toolkit gets the program's name alone: it would warn about (in windowed
    // mode, in a box) and drop an argument that is not text in the locale's
    // encoding, such as a file name.
    int toolkitArgc = 1;
    // Decide before any toolkit starts: -h, -v, a bad -m and -c need no display.
    {
        wxInitializer console(toolkitArgc, argv);
        if (!console.IsOk()) return 1;
        CmdLineOptions options;
        const int result = options.parse(argc, argv);
        if (result != 0) return options.exitStatus;
        if (options.commandLine || !kWindowedModeBuilt) {
            cmdLineOptions = options;
            return runCommandLine(cmdLineOptions);
        }
    }
    // Scroll bars that stay on screen, unless the user chose otherwise: the
    // list's position in a long capture should be visible at a glance.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    wxApp::SetInstance(new DraveloApp(argc, argv));
    return wxEntry(toolkitArgc, argv);
}
