// Log files as the program's command line and the decode tool open them: any
// name the system can open, a FIFO without waiting for its writer, and a
// read that fails is said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kProgram = DRAVELO_BINARY_DIR "/dravelo";
const std::string kTool = DRAVELO_BINARY_DIR "/dravelo-decode";

// Each tool with the arguments that open one file, and its status when the
// file cannot be opened.
struct Tool {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    int openFailure;
};

std::vector<Tool> toolsOpening(const std::string& file) {
    return {{"dravelo -c -f", kProgram, {"-c", "-f", file}, 1},
            {"dravelo-decode", kTool, {"--mode", "raw", file}, 2}};
}

// Neither needs a display; a tool that hangs is killed rather than waited for.
RunOptions withLocale(const std::string& locale) {
    RunOptions options;
    options.env = {"LC_ALL=" + locale, "DISPLAY="};
    options.timeoutSeconds = 20;
    return options;
}

TEST(LogFileTools, ANameThatIsNotUTF8OpensInEveryToolAndLocale) {
    TempDir dir;
    const std::string name = dir.file("x_\xff\xfe.log");
    writeWholeFile(name, "5 CAN1: 0x181 - 1 2\n");
    const std::string missing = dir.file("y_\xff.log");
    for (const std::string locale : {"C", "C.UTF-8"}) {
        for (const Tool& tool : toolsOpening(name)) {
            SCOPED_TRACE(std::string(tool.what) + " in " + locale);
            const ProgramResult r = runProgram(tool.program, tool.args, withLocale(locale));
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            if (tool.program == kTool) {
                EXPECT_EQ(r.out, "0\t0.000000\t0x00000181\t0x01 0x02 \t0\n");
            }
        }
        // A name that cannot be opened is shown with replacement characters.
        for (const Tool& tool : toolsOpening(missing)) {
            SCOPED_TRACE(std::string(tool.what) + " in " + locale + ", missing");
            const ProgramResult r = runProgram(tool.program, tool.args, withLocale(locale));
            EXPECT_EQ(r.status, tool.openFailure);
            EXPECT_EQ(r.err, "Error opening log file: Unable to open log file: " +
                                 dir.file("y_\xef\xbf\xbd.log") + "\n");
        }
    }
}

// The writing end of a FIFO, once a reader has it open (ten seconds at most).
int openWriter(const std::string& fifo) {
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

TEST(LogFileTools, AFifoOpensWithoutAWriterAndIsReadAsItIsWritten) {
    TempDir dir;
    const std::string fifo = dir.file("f.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The command line opens the file and ends, writer or not.
    const ProgramResult opened = runProgram(kProgram, {"-c", "-f", fifo}, withLocale("C.UTF-8"));
    EXPECT_FALSE(opened.timedOut);
    EXPECT_EQ(opened.status, 0);
    EXPECT_EQ(opened.err, "");

    RunningProgram tool(kTool, {"--mode", "raw", fifo}, withLocale("C.UTF-8"));
    const int writer = openWriter(fifo);
    ASSERT_GE(writer, 0);
    const std::string text = "5 CAN1: 0x181 - 1 2\n6 CAN1: 0x182 -";
    EXPECT_EQ(::write(writer, text.data(), text.size()), ssize_t(text.size()));
    ::close(writer);
    const ProgramResult r = tool.finish();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "0\t0.000000\t0x00000181\t0x01 0x02 \t0\n1\t0.000001\t0x00000182\t\t0\n");
}

TEST(LogFileTools, AFileThatFailsToReadIsReportedAndTheDecodeToolFails) {
    // The tool's own memory from address 0: the read fails with EIO.
    const ProgramResult r = runProgram(kTool, {"/proc/self/mem"}, withLocale("C.UTF-8"));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error reading log file: /proc/self/mem: Input/output error\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace
