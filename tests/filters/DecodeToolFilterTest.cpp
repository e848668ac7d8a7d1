// The decode test tool's --element and --filter: frames the filter rejects
// are dropped while the file is read, before they are stored (the message
// numbers show it), and refusals print the dialogs' texts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// The macro and the literal are joined at compile time into the tool's full path.
const std::string kTool = DRAVELO_BINARY_DIR "/dravelo-decode";

// Message number and identifier of every row printed.
std::vector<std::string> rows(const std::string& out) {
    std::vector<std::string> got;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string number, time, id;
        // Fields are tab separated: number, time, identifier, and anything after the third is
        // ignored; a line with fewer fields leaves the missing strings empty.
        std::getline(fields, number, '\t');
        std::getline(fields, time, '\t');
        std::getline(fields, id, '\t');
        got.push_back(number + " " + id);
    }
    return got;
}

// Unfiltered, the five frames are stored as numbers 0 to 4. Because rejected frames are never
// stored, the numbers close up: with A|b over 0x181 and 0x281, the extended frame is printed as 2,
// not 3.
class DecodeToolFilter : public testing::Test {
protected:
    DecodeToolFilter() : file(dir.file("f.log")) {
        writeWholeFile(file,
                       "1 CAN0: 0x181 - 1\n"
                       "2 CAN0: 0x281 - 2\n"
                       "3 CAN1: 0x381 - 3\n"
                       "4 CAN0: 0x20000181 - 4\n"  // extended, same low bits as 0x181
                       "5 CAN0: 0x701 - 5\n");
    }
    ProgramResult run(std::vector<std::string> args) {
        // Every run is in raw mode and ends with the log file, so the cases list only their filter
        // options.
        args.insert(args.begin(), {"--mode", "raw"});
        args.push_back(file);
        return runProgram(kTool, args);
    }
    TempDir dir;
    std::string file;
};

TEST_F(DecodeToolFilter, RejectedFramesAreNeverStored) {
    const std::vector<std::string> all = {"0 0x00000181", "1 0x00000281", "2 0x00000381",
                                          "3 0x20000181", "4 0x00000701"};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    } cases[] = {
        {{"--element", "0x7FF:0x181", "--element", "0x7ff:0x281", "--filter", "A|b"},
         {"0 0x00000181", "1 0x00000281", "2 0x20000181"}},
        {{"--element", "0x200007FF:0x181", "--filter", "A"}, {"0 0x00000181"}},
        {{"--element", "0x0F:1", "--element", "0x100:0x100", "--filter=!(A&!B)"},
         {"0 0x00000181", "1 0x00000381", "2 0x20000181", "3 0x00000701"}},
        {{"--element", "-1:0x701", "--filter", "a"}, {"0 0x00000701"}},  // -1: every bit
        {{"--element", "0x7FF:0x181"}, all},  // elements without an expression filter nothing
        {{"--filter", "  "}, all},            // a blank expression passes everything
    };
    // In the third case A (0x0F:1) matches all five identifiers, and B (0x100:0x100) matches every
    // one except 0x281. A&!B is then true only for 0x281, which !(A&!B) drops. The lower-case a
    // and b name elements A and B.
    for (const Case& c : cases) {
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.status, 0) << c.args.back();
        EXPECT_EQ(result.err, "") << c.args.back();
        EXPECT_EQ(rows(result.out), c.rows) << c.args.back();
    }
}

// Each refusal exits with status 2, prints nothing on standard output, and writes exactly the
// dialog's text to standard error. 7ff without 0x, a value of 0x80000000 and an element without a
// value are all refused as numbers.
TEST_F(DecodeToolFilter, RefusedElementsAndExpressionsEndTheRunWithTheirText) {
    std::vector<std::string> twentyOne;
    for (int i = 0; i < 21; ++i) twentyOne.insert(twentyOne.end(), {"--element", "0:0"});
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--element", "7ff:0x181"}, "Invalid numeric value\n"},
        {{"--element", "0x7ff:0x80000000"}, "Invalid numeric value\n"},
        {{"--element", "0x7ff"}, "Invalid numeric value\n"},
        {twentyOne, "Already at maximum number of filter expressions supported\n"},
        {{"--element", "0x7ff:1", "--filter", "A&&B"}, "Error parsing filter string at: &B\n"},
        {{"--element", "0x7ff:1", "--filter", "B"}, "Undefined filter element (B) in string\n"},
        {{"--filter", "(A"}, "Error parsing filter string: Unbalanced parenthesis\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.status, 2) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
    }

    // The expression is refused before any file is opened.
    const ProgramResult missing = runProgram(kTool, {"--filter", "!", dir.file("missing.log")});
    // The text carries no position, unlike the &B case above, and no file error appears, although
    // missing.log does not exist.
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Error parsing filter string\n");
}

}  // namespace
