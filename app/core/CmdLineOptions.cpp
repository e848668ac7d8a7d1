/*
 * Turns the program's arguments into the fields of CmdLineOptions. Each byte string is rebuilt as
 * wide text through the file-name conversion, then parsed against kOptionTable. The recognized
 * values are copied into the fields, and the defaults stand for anything not given. parse returns
 * nonzero for every case that ends start-up, leaving exitStatus 0 for help and -v and setting it
 * to 1 for errors. The global cmdLineOptions receives a copy when main runs in command-line mode.
 */
#include "app/core/CmdLineOptions.h"

#include <wx/cmdline.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capture/FileNames.h"

CmdLineOptions cmdLineOptions;

const char* const kProgramVersion = "0.12";

namespace {
const wxCmdLineEntryDesc kOptionTable[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "Display command line parameter info and exit",
     wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "v", "version", "Display program version information and exit",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "b", "baud", "Specify CAN baud rate (bits/second)", wxCMD_LINE_VAL_NUMBER,
     0},
    {wxCMD_LINE_OPTION, "f", "file", "Read CAN messages from a log file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "m", "mode", "Set message parsing mode (raw, CANopen, DeviceNet)",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "c", "cmdline", "Run program in command line mode (no GUI)",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "p", "port", "Specify a port for client/server mode (default 8500)",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_SWITCH, nullptr, "server",
     "Run as a server making the CAN hardware available over an Ethernet port", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_OPTION, nullptr, "client", "Connect to the server at the specified IP address",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};
}  // namespace

int CmdLineOptions::parse(int argc, char** argv) {
    // The arguments are bytes: a -f name that is not text in the locale's
    // encoding is still a name to open, so each argument is taken as a file
    // name is, and the bytes of -f come back exactly.
    std::vector<std::wstring> texts;
    for (int i = 0; i < argc; ++i) texts.push_back(fileNameFromBytes(argv[i]).ToStdWstring());
    std::vector<wchar_t*> args;
    // The pointers point into texts, which must outlive the parser; the trailing null ends the
    // array as argv would be.
    for (std::wstring& text : texts) args.push_back(text.data());
    args.push_back(nullptr);
    wxCmdLineParser parser(kOptionTable, argc, args.data());
    const int result = parser.Parse();
    if (result != 0) {
        // Parse returns -1 for -h and a positive count for a bad command line, so help exits with
        // status 0 and an error with 1.
        exitStatus = result < 0 ? 0 : 1;  // -1 is the help option
        return result;
    }

    if (parser.Found("v")) {
        std::printf("Version %s\n", kProgramVersion);
        std::fflush(stdout);
        // Returns 1 with exitStatus left at its default 0, so main stops start-up with success.
        return 1;
    }
    long number = 0;
    if (parser.Found("b", &number)) baudRate = static_cast<int>(number);
    wxString text;
    if (parser.Found("m", &text)) {
        // Matched case-insensitively to decoder modes 1, 2 and 3; -m CANOPEN, for example, gives
        // mode 2.
        if (text.CmpNoCase("raw") == 0)
            mode = 1;
        else if (text.CmpNoCase("canopen") == 0)
            mode = 2;
        else if (text.CmpNoCase("devicenet") == 0)
            mode = 3;
        else {
            std::printf(
                "Unable to parse mode value %s\nvalid modes are:\n  RAW       - no parsing\n"
                "  CANopen   - Parse as CANopen messages\n"
                "  DeviceNet - Parse as DeviceNet messages\n",
                static_cast<const char*>(text.utf8_str()));
            std::fflush(stdout);
            exitStatus = 1;
            return 1;
        }
    }
    if (parser.Found("f", &text)) {
        logFile = text;
        hasLogFile = true;
    }
    if (parser.Found("c")) commandLine = true;
    if (parser.Found("server")) server = true;
    if (parser.Found("client", &text)) {
        serverAddress = text;
        client = true;
    }
    return 0;
}
