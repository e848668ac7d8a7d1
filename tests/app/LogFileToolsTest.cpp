// Log files as the program's command line and the decode tool open them: any
// name the system can open, and a read that fails is said.
#include <gtest/gtest.h>

#include <string>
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

TEST(LogFileTools, AFileThatFailsToReadIsReportedAndTheDecodeToolFails) {
    // The tool's own memory from address 0: the read fails with EIO.
    const ProgramResult r = runProgram(kTool, {"/proc/self/mem"}, withLocale("C.UTF-8"));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error reading log file: /proc/self/mem: Input/output error\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace
