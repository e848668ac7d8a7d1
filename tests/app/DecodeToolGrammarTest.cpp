// The log line grammar, case by case, through the decode tool: each line is
// read by the real reader thread into the store and shown as the message
// list shows it (raw mode). Every expected row is worked out by hand:
// time = time stamp x 1e-6 (the first frame has time stamp 0), the whole
// identifier word, the plain summary ("0x%02X " per byte, "Remote request",
// "CAN Error frame" or the error counters) and the row kind (3 for errors).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

using namespace std::string_literals;

namespace {

const std::string kTool = DRAVELO_BINARY_DIR "/dravelo-decode";

struct LineCase {
    std::string line;
    const char* row;  // without its index; null: the line is no frame
};

// A line of total length n: text, blanks, then tail at its end.
std::string padded(const std::string& text, size_t n, const std::string& tail) {
    return text + std::string(n - text.size() - tail.size(), ' ') + tail;
}

std::string manyTokens(int n) {
    std::string line = "1 CAN0: 0x1 -";
    for (int i = 0; i < n - 4; ++i) line += " 1";
    return line;
}

const std::vector<LineCase> kCases = {
    // The frame the time column counts from.
    {"0 CAN0: 0x0 -", "0.000000\t0x00000000\t\t0"},
    // Lines as the writer writes them, and the short forms.
    {"     1234 CAN1: 0x00000181 - 0x01 0x02 ", "0.001234\t0x00000181\t0x01 0x02 \t0"},
    {"1234 CAN1: 0x181 - 1 2", "0.001234\t0x00000181\t0x01 0x02 \t0"},
    {"CAN: 0x10 -", "0.000000\t0x00000010\t\t0"},
    {"5 RTR2: 0x7FF", "0.000005\t0x000007ff\tRemote request\t0"},
    {"5 ERROR3:", "0.000005\t0x00000000\tCAN Error frame\t3"},
    {"17 CAN0: 0x20000ABC - 0xAB", "0.000017\t0x20000abc\t0xAB \t0"},
    {"4294967295 CAN0: 0xFFFFFFFF -", "4294.967295\t0xffffffff\t\t0"},
    // Which lines end where.
    {"5 CAN3:", nullptr},
    {"5 CAN3: 0x1", nullptr},
    {"5 RTR3:", nullptr},
    {"16 ERROR0: 0x1", "0.000016\t0x00000001\tCAN Error frame\t3"},
    {"16 RTR0: 0x1 - 1 2", "0.000016\t0x00000001\tRemote request\t0"},
    {"16 CAN0: 0x1 1", nullptr},
    {"16 CAN0: 0x1 -- 1", nullptr},
    {"16 CAN0: xyz -", nullptr},
    {"16 CAN0: 0x1 - 1 trailing", nullptr},
    {"5 CAN1: 0x1 - 1 2 3 4 5 6 7 8 9", nullptr},
    {"5 CAN1: 0x1 - 1 2 3 4 5 6 7 8",
     "0.000005\t0x00000001\t0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 \t0"},
    {manyTokens(40), nullptr},
    {"", nullptr},
    {" \t  ", nullptr},
    {"5", nullptr},
    // The kind token: prefix, port, suffix, colon.
    {"5 CAN256: 0x1 -", nullptr},
    {"5 CAN255: 0x3 -", "0.000005\t0x00000003\t\t0"},
    {"15 CAN0x1F: 0x1 -", "0.000015\t0x00000001\t\t0"},
    {"15 CAN08: 0x1 -", nullptr},
    {"15 CAN-1: 0x1 -", nullptr},
    {"5 CAN1.Q: 0x1 -", nullptr},
    {"5 CAN1.R: 0x1 -", "0.000005\t0x00000001\t\t0"},
    {"5 CAN.X: 0x2 -", "0.000005\t0x00000002\t\t0"},
    {"5 CAN1.r: 0x1 -", nullptr},
    {"15 CAN1.: 0x1 -", nullptr},
    {"15 CAN1.RX: 0x1 -", nullptr},
    {"15 CAN1:x 0x1 -", nullptr},
    {"15 can1: 0x1 -", nullptr},
    {"15 CAN 1: 0x1 -", nullptr},
    {"15 CANX: 0x1 -", nullptr},
    // The time stamp is optional; a first token that is no number is the kind.
    {"abc CAN1: 0x1 -", nullptr},
    {"08 CAN0: 0x1 -", nullptr},
    // Numbers: base 0 conversions, 32 bits at most, '-' as unsigned.
    {"010 CAN0: 010 - 010 0x10 10", "0.000008\t0x00000008\t0x08 0x10 0x0A \t0"},
    {"+7 CAN0: +0x7 - +7", "0.000007\t0x00000007\t0x07 \t0"},
    {"1 CAN0: 0x -", nullptr},
    {"5 CAN1: 0x1 - 0x100", nullptr},
    {"1 CAN0: 0x1 - -0 255", "0.000001\t0x00000001\t0x00 0xFF \t0"},
    {"1 CAN0: 0x1 - -1", nullptr},
    {"-1 CAN0: 0x1 -", "4294.967295\t0x00000001\t\t0"},
    {"-2147483648 CAN0: 0x1 -", "2147.483648\t0x00000001\t\t0"},
    {"-2147483649 CAN0: 0x1 -", nullptr},
    {"4294967296 CAN0: 0x1 -", nullptr},
    {"1 CAN0: 0x100000000 -", nullptr},
    {"1 CAN0: 4294967296 -", nullptr},
    {"1 CAN0: -1 -", "0.000001\t0xffffffff\t\t0"},
    // Nothing of an earlier line, accepted or rejected, shows in a later frame.
    {"8 CAN1: 0x181 - 1 2 3 4 5 6 7 8",
     "0.000008\t0x00000181\t0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 \t0"},
    {"8 ERROR1:", "0.000008\t0x00000000\tCAN Error frame\t3"},
    {"9 CAN1: 0x777 - 1 2 3 0x100", nullptr},
    {"9 ERROR1:", "0.000009\t0x00000000\tCAN Error frame\t3"},
    {"5 ERROR0: 0x55 - 0x80 0x05", "0.000005\t0x00000055\tError counter info - Tx: 128, Rx: 5\t3"},
    // Only the first 299 characters count.
    {padded("6 CAN1: 0x3 - 1 2", 300, "34"), "0.000006\t0x00000003\t0x01 0x02 0x03 \t0"},
    {padded("7 CAN1: 0x4 -", 299, "45"), "0.000007\t0x00000004\t0x2D \t0"},
    {padded("7 CAN1: 0x4 -", 2000, "45"), "0.000007\t0x00000004\t\t0"},
    // A NUL ends the line; bytes above 127 are no white space; the C
    // library's other white space is.
    {"11 CAN0: 0x1 - 1\0 2"s, "0.000011\t0x00000001\t0x01 \t0"},
    {"12 CAN0: 0x1 - 1\xa0", nullptr},
    {"13\vCAN0:\f0x1\t-\t1", "0.000013\t0x00000001\t0x01 \t0"},
};

// The lines are joined with each of the line ends in turn; the last line has
// none and still counts.
std::string logText() {
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::string text;
    for (size_t i = 0; i < kCases.size(); ++i) text += kCases[i].line + ends[i % 3];
    return text + "14 CAN0: 0xE - 14";
}

TEST(DecodeToolGrammar, EveryLineReadsAsWorkedOutByHand) {
    TempDir dir;
    const std::string file = dir.file("grammar.log");
    writeWholeFile(file, logText());

    std::string expected;
    int index = 0;
    for (const LineCase& c : kCases)
        if (c.row) expected += std::to_string(index++) + "\t" + c.row + "\n";
    expected += std::to_string(index) + "\t0.000014\t0x0000000e\t0x0E \t0\n";

    const ProgramResult result = runProgram(kTool, {"--mode", "raw", file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Row by row, so that a failure names the line.
    std::vector<std::string> want, got;
    auto split = [](const std::string& s, std::vector<std::string>& out) {
        size_t start = 0;
        for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(s.substr(start, nl - start));
        if (start < s.size()) out.push_back(s.substr(start));
    };
    split(expected, want);
    split(result.out, got);
    ASSERT_EQ(got.size(), want.size()) << result.out;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

}  // namespace
