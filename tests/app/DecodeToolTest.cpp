// The decode tool's options, output fields and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kTool = DRAVELO_BINARY_DIR "/dravelo-decode";

// Each test gets its own temporary directory; log writes a file there and returns its path.
class DecodeTool : public testing::Test {
protected:
    std::string log(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        writeWholeFile(path, text);
        return path;
    }
    TempDir dir;
};

// Stamps 1000, 3000, 1000, 500 µs with CRLF line ends. Absolute time is (stamp − first) taken
// modulo 2^32: 3000 − 1000 gives 0.002000, and 500 − 1000 gives 4294967296 − 500 = 4294966796,
// shown as 4294.966796. --delta subtracts the previous stamp with sign: 1000 − 3000 gives
// −0.002000, 500 − 1000 gives −0.000500.
TEST_F(DecodeTool, TimesCountFromTheFirstFrameOrThePreviousOne) {
    const std::string file = log(
        "t.log", "1000 CAN0: 0x1 -\r\n3000 CAN0: 0x2 -\r\n1000 CAN0: 0x3 -\r\n500 CAN0: 0x4 -\r\n");
    const ProgramResult absolute = runProgram(kTool, {"--mode", "raw", file});
    EXPECT_EQ(absolute.out,
              "0\t0.000000\t0x00000001\t\t0\n"
              "1\t0.002000\t0x00000002\t\t0\n"
              "2\t0.000000\t0x00000003\t\t0\n"
              "3\t4294.966796\t0x00000004\t\t0\n");  // before the base: modulo 2^32
    const ProgramResult delta = runProgram(kTool, {"--mode=RAW", "--delta", file});
    EXPECT_EQ(delta.out,
              "0\t0.000000\t0x00000001\t\t0\n"
              "1\t0.002000\t0x00000002\t\t0\n"
              "2\t-0.002000\t0x00000003\t\t0\n"
              "3\t-0.000500\t0x00000004\t\t0\n");
}

// --related appends related=<index> to each row, and --detail adds the row's field lines, each
// starting with a tab. The remote frame's stamp 5 lies before the base 1234: 5 − 1234 = −1229,
// plus 2^32 gives 4294966067, hence 4294.966067.
TEST_F(DecodeTool, RelatedFieldAndDetailLinesFollowTheirRow) {
    const std::string file = log("d.log", "1234 CAN1: 0x181 - 1 2\n5 RTR2: 0x7FF\n");
    const ProgramResult result =
        runProgram(kTool, {"--mode", "raw", "--related", "--detail", file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "0\t0.000000\t0x00000181\t0x01 0x02 \t0\trelated=0\n"
              "\t0.0\t-1\t1\t0\tCAN message ID (standard 11-bit ID): 0x181\n"
              "\t1.0\t0\t2\t0\tMessage contains 2 bytes of data\n"
              "1\t4294.966067\t0x000007ff\tRemote request\t0\trelated=1\n"
              "\t0.0\t-1\t1\t0\tCAN message ID (standard 11-bit ID): 0x7ff\n"
              "\t1.0\t0\t0\t0\tNo data passed with remote messages\n");
}

// Three files of 500 frames with decimal identifiers f × 1000 + i, all with stamp 0. Rows across
// files may come in any order, so the index column must still count up from 0, and the sorted
// identifiers must match.
TEST_F(DecodeTool, EveryFrameOfSeveralFilesIsShownOnce) {
    std::vector<std::string> args = {"--mode", "raw"};
    std::vector<std::string> want;
    for (int f = 0; f < 3; ++f) {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            text += "0 CAN0: " + std::to_string(f * 1000 + i) + " -\n";
            char id[16];
            snprintf(id, sizeof id, "0x%08x", f * 1000 + i);
            want.push_back(id);
        }
        args.push_back(log("f" + std::to_string(f) + ".log", text));
    }
    const ProgramResult result = runProgram(kTool, args);
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> got;
    size_t start = 0;
    for (size_t nl; (nl = result.out.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string row = result.out.substr(start, nl - start);
        const size_t t1 = row.find('\t'), t2 = row.find('\t', t1 + 1);
        EXPECT_EQ(row.substr(0, t1), std::to_string(got.size()));
        // Past the second tab, the identifier is the ten characters of "0x%08x".
        got.push_back(row.substr(t2 + 1, 10));
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

// A missing file, even after a good one, a directory and nine files all fail to open, each with
// its exact message. A bad mode, an unknown option or no arguments at all need only some message.
// Every case exits 2 with no rows.
TEST_F(DecodeTool, RefusesWhatItCannotDoWithStatus2AndNoRows) {
    const std::string good = log("g.log", "1 CAN0: 0x1 -\n");
    const std::string missing = dir.file("missing.log");
    struct Case {
        std::vector<std::string> args;
        std::string err;  // exact; empty: any message
    } cases[] = {
        {{missing}, "Error opening log file: Unable to open log file: " + missing + "\n"},
        {{good, missing}, "Error opening log file: Unable to open log file: " + missing + "\n"},
        {{dir.path()}, "Error opening log file: Unable to open log file: " + dir.path() + "\n"},
        {{good, good, good, good, good, good, good, good, good},
         "Error opening log file: Too many message readers alreay open\n"},
        {{"--mode", "bogus", good}, ""},
        {{"--nosuch", good}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const ProgramResult result = runProgram(kTool, c.args);
        // The first argument, or "(none)", names the failing case.
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(result.status, 2) << what;
        EXPECT_EQ(result.out, "") << what;
        if (c.err.empty()) {
            EXPECT_NE(result.err, "") << what;
        } else {
            EXPECT_EQ(result.err, c.err) << what;
        }
    }
}

}  // namespace
