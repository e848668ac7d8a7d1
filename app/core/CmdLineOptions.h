#pragma once

#include <wx/string.h>

// Settings read from the command line. -p is accepted but not stored; -b,
// --server and --client are stored and nothing reads them afterwards.
class CmdLineOptions {
public:
    // 0: go on. Anything else: start-up stops (help, a parse error, -v, a bad -m).
    int parse(int argc, char** argv);
    // The -f name as FileNames.h carries it: its bytes are those given.
    wxString getLogFile() const { return logFile; }

    int baudRate = 1000000;
    int port = 8500;
    int mode = 2;
    wxString logFile;
    bool hasLogFile = false;
    bool commandLine = false;
    bool server = false;
    bool client = false;
    wxString serverAddress;

    // Exit status for a start-up that parse() stopped: 0 after help or -v.
    int exitStatus = 0;
};

extern CmdLineOptions cmdLineOptions;

extern const char* const kProgramVersion;
