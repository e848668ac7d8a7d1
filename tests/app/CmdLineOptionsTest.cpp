/*
 * Checks CmdLineOptions::parse on argument lists built in memory: the defaults, the field each
 * option sets, log file names whatever their bytes, and the cases that stop parsing, with what
 * they print and their exit status. parseArgs puts a program name first, builds a null-terminated
 * argv over the strings' own buffers and captures all that parse writes to stdout, so each test
 * compares the printed text exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/CmdLineOptions.h"
#include "capture/FileNames.h"

namespace {

struct Parsed {
    int result;
    CmdLineOptions options;
    std::string out;
};

// args is taken by value and not resized after argv is built, so the char pointers into its
// strings stay valid through parse.
Parsed parseArgs(std::vector<std::string> args) {
    args.insert(args.begin(), "dravelo");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The closing null pointer matches a C main's argv; argc counts only the real arguments,
    // program name included.
    argv.push_back(nullptr);
    Parsed p;
    testing::internal::CaptureStdout();
    p.result = p.options.parse(static_cast<int>(args.size()), argv.data());
    p.out = testing::internal::GetCapturedStdout();
    return p;
}

// A printf format whose %s is the rejected mode; the bad-mode test fills it with wxString::Format
// and compares the whole stdout.
const char kModeMessage[] =
    "Unable to parse mode value %s\nvalid modes are:\n  RAW       - no parsing\n"
    "  CANopen   - Parse as CANopen messages\n  DeviceNet - Parse as DeviceNet messages\n";

TEST(CmdLineOptions, Defaults) {
    Parsed p = parseArgs({});
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.options.baudRate, 1000000);
    EXPECT_EQ(p.options.port, 8500);
    EXPECT_EQ(p.options.mode, 2);
    EXPECT_FALSE(p.options.hasLogFile);
    EXPECT_EQ(p.options.getLogFile(), "");
    EXPECT_FALSE(p.options.commandLine);
    EXPECT_FALSE(p.options.server);
    EXPECT_FALSE(p.options.client);
    EXPECT_EQ(p.out, "");
}

// Rows give the arguments and the expected mode, baud rate, log file (null: none), three flags and
// server address. Mode names map RAW to 1, CANopen to 2, DeviceNet to 3, whatever their case
// ("raw", "DEVICENET"). The default mode 2 and rate 1000000 show through wherever an option leaves
// them.
TEST(CmdLineOptions, EachOptionSetsItsField) {
    const struct {
        std::vector<std::string> args;
        int mode;
        int baud;
        const char* file;
        bool cmdline, server, client;
        const char* address;
    } cases[] = {
        {{"-m", "RAW"}, 1, 1000000, nullptr, false, false, false, ""},
        {{"--mode", "raw"}, 1, 1000000, nullptr, false, false, false, ""},
        {{"-m", "CANopen"}, 2, 1000000, nullptr, false, false, false, ""},
        {{"-m", "DeviceNet"}, 3, 1000000, nullptr, false, false, false, ""},
        {{"-m", "DEVICENET"}, 3, 1000000, nullptr, false, false, false, ""},
        {{"-b", "250000"}, 2, 250000, nullptr, false, false, false, ""},
        {{"--baud", "125000"}, 2, 125000, nullptr, false, false, false, ""},
        {{"-f", "x.log"}, 2, 1000000, "x.log", false, false, false, ""},
        {{"--file", "dir/y.log", "-c"}, 2, 1000000, "dir/y.log", true, false, false, ""},
        {{"--cmdline"}, 2, 1000000, nullptr, true, false, false, ""},
        {{"-p", "9000"}, 2, 1000000, nullptr, false, false, false, ""},
        {{"--server"}, 2, 1000000, nullptr, false, true, false, ""},
        {{"--client", "10.0.0.1"}, 2, 1000000, nullptr, false, false, true, "10.0.0.1"},
    };
    for (const auto& c : cases) {
        // Names the case by its first argument when a check fails.
        SCOPED_TRACE(c.args[0]);
        Parsed p = parseArgs(c.args);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.options.mode, c.mode);
        EXPECT_EQ(p.options.baudRate, c.baud);
        EXPECT_EQ(p.options.hasLogFile, c.file != nullptr);
        EXPECT_EQ(p.options.getLogFile(), c.file ? c.file : "");
        EXPECT_EQ(p.options.commandLine, c.cmdline);
        EXPECT_EQ(p.options.server, c.server);
        EXPECT_EQ(p.options.client, c.client);
        EXPECT_EQ(p.options.serverAddress, c.address);
        EXPECT_EQ(p.options.port, 8500);  // -p is accepted, never stored
    }
}

// Invalid UTF-8 (0xff 0xfe, a lone 0xc3) and valid UTF-8 alike must come back from getLogFile byte
// for byte through fileNameBytes.
TEST(CmdLineOptions, AFileNameKeepsItsBytesWhateverTheyAre) {
    for (const std::string name : {"x_\xff\xfe.log", "caf\xc3\xa9.log", "a\xc3.log"}) {
        Parsed p = parseArgs({"-f", name});
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(fileNameBytes(p.options.getLogFile()), name);
    }
}

// A result of 1 means parsing stopped; exitStatus carries the status: 0 after printing the
// version, 1 for a mode it does not know, which also leaves mode at its default 2.
TEST(CmdLineOptions, StopsOnVersionBadModeAndParseErrors) {
    Parsed v = parseArgs({"-v"});
    EXPECT_EQ(v.result, 1);
    EXPECT_EQ(v.out, "Version 0.12\n");
    EXPECT_EQ(v.options.exitStatus, 0);

    Parsed m = parseArgs({"-m", "foo"});
    EXPECT_EQ(m.result, 1);
    EXPECT_EQ(m.out, wxString::Format(kModeMessage, "foo").ToStdString());
    EXPECT_EQ(m.options.exitStatus, 1);
    EXPECT_EQ(m.options.mode, 2);

    // A value missing after -b, -f or -m, a baud rate that is no number, an unknown option and a
    // stray positional argument each give a positive result and exit status 1.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--nosuch"}, {"-b"}, {"-b", "fast"}, {"-f"}, {"-m"}, {"extra"}}) {
        SCOPED_TRACE(bad[0]);
        Parsed e = parseArgs(bad);
        EXPECT_GT(e.result, 0);
        EXPECT_EQ(e.options.exitStatus, 1);
    }
}

}  // namespace
