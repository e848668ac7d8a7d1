// What the rows of the decode tool do not show: ports, bytes past the
// length, and the fields that a parse must not carry over from the frame it
// fills.
#include <gtest/gtest.h>

#include <string>

#include "capture/CanFrame.h"
#include "capture/LogParserXRB.h"

namespace {

// Attachment that counts its live instances, so a test can see whether a parse deleted the
// attachment a frame held; clone makes a new Counted, which raises the count too.
struct Counted : FrameAttachment {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    FrameAttachment* clone() const override { return new Counted; }
};
int Counted::alive = 0;

// A frame full of what an earlier line or a decoder could have left.
CanFrame usedFrame() {
    // Every field gets a value that no accepted line in these tests produces, so a test can tell
    // which fields a parse wrote and which it left alone.
    CanFrame f;
    f.flags = 0xFFFFFFFF;
    f.port = 99;
    f.id = 0x12345678;
    f.timestamp = 777;
    for (auto& b : f.data) b = 0xEE;
    f.links = 0xF;
    f.prev = 5;
    f.next = 6;
    f.reserved = 7;
    return f;
}

// The port after CAN, RTR or ERROR reads like a C integer: 0x means hex (0x1F is 31), a leading 0
// means octal (010 is 8), and no digits means port 0. A suffix ".R" or ".X" may follow. A port of
// -1 in a case marks a line that must be rejected: above 255 or overflowing.
TEST(LogParserXRB, PortsAreReadAsCNumbersUpTo255) {
    const struct {
        const char* line;
        int port;
    } cases[] = {
        {"1 CAN0: 0x1 -", 0},
        {"1 CAN: 0x1 -", 0},
        {"1 CAN7: 0x1 -", 7},
        {"1 RTR255: 0x1", 255},
        {"1 ERROR12:", 12},
        {"1 CAN0x1F: 0x1 -", 31},
        {"1 CAN010: 0x1 -", 8},
        {"1 CAN1.R: 0x1 -", 1},
        {"1 CAN2.X: 0x1 -", 2},
        {"1 CAN0x0ff.X: 0x1 -", 255},
        {"1 CAN256: 0x1 -", -1},
        {"1 CAN0x100: 0x1 -", -1},
        {"1 CAN99999999999999999999: 0x1 -", -1},
    };
    LogParserXRB parser;
    for (const auto& c : cases) {
        CanFrame f;
        const bool accepted = parser.parse(c.line, f);
        EXPECT_EQ(accepted, c.port >= 0) << c.line;
        if (accepted) {
            EXPECT_EQ(f.port, c.port) << c.line;
        }
    }
}

// Expected flags hold the type in the low four bits and the length from bit 4 up; for example "5
// RTR2: 0x7FF - 9" gives type 1 and length 1, so 1 | 1 << 4 = 0x11. A line with no leading number
// gets timestamp 0.
TEST(LogParserXRB, AnAcceptedLineDefinesTheWholeFrame) {
    const struct {
        const char* line;
        uint32_t type, port, length, id, timestamp;
        uint8_t data[8];
    } cases[] = {
        {"1234 CAN1: 0x181 - 1 2", 0, 1, 2, 0x181, 1234, {1, 2}},
        {"CAN: 0x10 -", 0, 0, 0, 0x10, 0, {}},
        {"5 RTR2: 0x7FF", 1, 2, 0, 0x7FF, 5, {}},
        {"5 RTR2: 0x7FF - 9", 1, 2, 1, 0x7FF, 5, {9}},
        {"5 ERROR3:", 2, 3, 0, 0, 5, {}},
        {"5 ERROR0: 0x55 - 0x80 0x05", 2, 0, 2, 0x55, 5, {0x80, 0x05}},
        {"9 CAN0: 0x20000001 - 1 2 3 4 5 6 7 8", 0, 0, 8, 0x20000001, 9, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    LogParserXRB parser;
    for (const auto& c : cases) {
        // Reset so that the count covers only the attachment made for this case.
        Counted::alive = 0;
        CanFrame f = usedFrame();
        f.attachment = new Counted;
        ASSERT_TRUE(parser.parse(c.line, f)) << c.line;
        EXPECT_EQ(f.flags, c.type | c.length << 4) << c.line;  // no stale flag bit
        EXPECT_EQ(f.port, c.port) << c.line;
        EXPECT_EQ(f.id, c.id) << c.line;
        EXPECT_EQ(f.timestamp, c.timestamp) << c.line;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(f.data[i], c.data[i]) << c.line << " byte " << i;
        // The link fields must come back as links 0, prev and next -1 and reserved 0, not the 0xF,
        // 5, 6 and 7 from usedFrame.
        EXPECT_EQ(f.links, 0u);
        EXPECT_EQ(f.prev, -1);
        EXPECT_EQ(f.next, -1);
        EXPECT_EQ(f.reserved, 0);
        EXPECT_EQ(f.attachment, nullptr);
        EXPECT_EQ(Counted::alive, 0) << "the attachment is deleted";
    }
}

// Each line is rejected: an empty line, CAN with no id, a timestamp that is not a number, a data
// byte above 0xFF, and CAN with no " -" after the id. The id and flags still hold usedFrame's
// values.
TEST(LogParserXRB, ARejectedLineLeavesTheFrameAlone) {
    LogParserXRB parser;
    for (const char* line :
         {"", "5 CAN3:", "abc CAN1: 0x1 -", "5 CAN1: 0x1 - 0x100", "5 CAN1: 0x1"}) {
        CanFrame f = usedFrame();
        EXPECT_FALSE(parser.parse(line, f)) << line;
        EXPECT_EQ(f.id, 0x12345678u) << line;
        EXPECT_EQ(f.flags, 0xFFFFFFFFu) << line;
    }
}

// The base parser rejects even a line that the XRB parser accepts.
TEST(LogParserXRB, TheBaseParserTakesNoLine) {
    LogParser base;
    CanFrame f;
    EXPECT_FALSE(base.parse("1 CAN0: 0x1 -", f));
}

}  // namespace
