// The decode tool capturing from simulated card ports.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

namespace {

// The tool's path is fixed at build time from the binary directory.
const std::string kTool = DRAVELO_BINARY_DIR "/dravelo-decode";

// Collects at most n lines, each ended by '\n'; text after the last newline is dropped, so output
// cut mid-line never yields a partial row.
std::vector<std::string> firstLines(const std::string& text, size_t n) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (lines.size() < n && begin < text.size()) {
        const size_t end = text.find('\n', begin);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// One card gives ports 0 and 1, with CANopen traffic on port 0's bus. Port 1's rate code is set to
// 3 before the capture; after the tool has opened it with no rate given, it reads 1. Rows read
// index, time from the first frame, identifier, data bytes and kind. At 500,000 bit/s the first
// six frames fall at 0, 1, 2, 50, 100 and 100.596 ms.
TEST(DecodeToolCapture, CapturedFramesArePrintedAsForFiles) {
    SimProcess sim(1, {"--traffic", "0:canopen"});
    ASSERT_TRUE(sim.ready()) << sim.error();
    ASSERT_EQ(sim.control("port 1 ratecode 3"), "ok");
    const ProgramResult r = runProgram(
        kTool, {"--mode", "raw", "--capture", "0:2", "--capture", "1", "--seconds", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The network's start at 500,000 bit/s, timed from its first frame.
    const std::vector<std::string> expected = {
        "0\t0.000000\t0x00000705\t0x00 \t0", "1\t0.001000\t0x0000070a\t0x00 \t0",
        "2\t0.002000\t0x00000721\t0x00 \t0", "3\t0.050000\t0x00000000\t0x01 0x00 \t0",
        "4\t0.100000\t0x00000080\t\t0",      "5\t0.100596\t0x00000185\t0x01 0x00 0x25 0x00 \t0",
    };
    // Only the first six rows are compared, as the number of frames in a one-second capture
    // varies.
    EXPECT_EQ(firstLines(r.out, expected.size()), expected);
    EXPECT_EQ(sim.show(1, "ratecode"), 1) << "bit-rate index 0 when none is given";
    EXPECT_EQ(sim.show(0, "open"), 0);
    EXPECT_EQ(sim.show(1, "open"), 0);
}

// Port 4 is not on the single card, and rate index 9 is unknown. Each run must exit 2 with that
// one line on stderr and no rows, and port 0, opened alongside port 4 in the first case, is not
// left open.
TEST(DecodeToolCapture, APortThatCannotBeOpenedIsReportedAndNothingPrinted) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--capture", "0", "--capture", "4", "--seconds", "5"},
         "Error opening CAN port: Unable to open CAN device \\\\.\\queltacan02\\0\n"},
        {{"--capture", "1:9", "--seconds", "5"}, "Error opening CAN port: Unknown baud rate: 9\n"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = runProgram(kTool, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(sim.show(0, "open"), 0);
}

// Unlike firstLines, keeps every complete line; any text after the last '\n' is dropped.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        all.push_back(text.substr(begin, end - begin));
    return all;
}

// Vanishing port 0 must give exactly one read error; stopping the simulator fails both ports and
// gives two. Each report starts with "Error reading CAN port: ". The status is 1, yet the frames
// stored before the failure are still printed.
TEST(DecodeToolCapture, PortsThatDieDuringTheCaptureAreReportedOnceAndTheToolFails) {
    const struct {
        const char* what;
        bool stopSimulator;  // else port 0 vanishes
        size_t reports;
    } cases[] = {{"a port vanishes", false, 1}, {"the simulator ends", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimProcess sim(1, {"--traffic", "0:canopen", "--traffic", "1:canopen"});
        ASSERT_TRUE(sim.ready()) << sim.error();
        RunOptions options;
        // Sixty seconds leaves room beyond the four-second capture and the waits below.
        options.timeoutSeconds = 60;
        RunningProgram tool(kTool,
                            {"--mode", "raw", "--capture", "0", "--capture", "1", "--seconds", "4"},
                            options);
        // Both ports capture for a while before one dies.
        for (int i = 0; i < 500 && (sim.show(0, "open") != 1 || sim.show(1, "open") != 1); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Both ports were seen open within 500 polls of 10 ms; another half second lets frames
        // pile up before the failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (c.stopSimulator)
            sim.stop();
        else
            ASSERT_EQ(sim.control("vanish 0"), "ok");
        const ProgramResult r = tool.finish();
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> reports = lines(r.err);
        EXPECT_EQ(reports.size(), c.reports) << r.err;
        for (const std::string& report : reports)
            EXPECT_EQ(report.rfind("Error reading CAN port: ", 0), 0u) << report;
        EXPECT_NE(r.out, "");  // the frames stored before are printed
    }
}

// Capture without --seconds, --seconds with only a log file, a port that is no number, an empty
// rate after the colon, seconds negative or not a number, and capture mixed with a log file. Each
// must exit 2 with usage text on stderr and nothing on stdout.
TEST(DecodeToolCapture, CaptureOptionsThatDoNotFitAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"--capture", "0"},
        {"--seconds", "1", "x.log"},
        {"--capture", "x", "--seconds", "1"},
        {"--capture", "0:", "--seconds", "1"},
        {"--capture", "0", "--seconds", "-1"},
        {"--capture", "0", "--seconds", "soon"},
        {"--capture", "0", "--seconds", "1", "x.log"},
    };
    for (const auto& args : cases) {
        const ProgramResult r = runProgram(kTool, args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
