/*
 * Tests the plain CAN parser and the detail-message container it fills. Each frame in the table is
 * decoded twice, once by summary and once by parseDetail, each from its own copy, and the flags,
 * summary text and first fragment of each line are compared. The ParsedMessage tests push the
 * fragment table past 50 lines and 20 fragments per line, and check that each rejected fragment is
 * logged and dropped while the counters keep counting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoding/ParsedMessage.h"
#include "decoding/Parser.h"
#include "tests/support/LogCapture.h"

namespace {

struct Line {
    int firstByte;
    int byteCount;
    int style;
    std::string text;
};

// Collects the first fragment of each line and stops at the first line whose fragment 0 is null.
std::vector<Line> firstFragments(const ParsedMessage& msg) {
    std::vector<Line> lines;
    for (int line = 0; msg.getFrag(line, 0); ++line) {
        const MessageFrag* f = msg.getFrag(line, 0);
        lines.push_back({f->firstByte, f->byteCount, f->style, f->text.ToStdString()});
        EXPECT_EQ(msg.getFrag(line, 1), nullptr);  // plain CAN lines have one fragment
    }
    return lines;
}

// Writes the flags word raw, so each case sets the frame's type and length bits itself. Bytes past
// the eighth are dropped.
CanFrame makeFrame(uint32_t flags, uint32_t id, std::vector<uint8_t> bytes) {
    CanFrame f;
    f.flags = flags;
    f.id = id;
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) f.data[i] = bytes[i];
    return f;
}

// The case names and summaries show how flags are read. The low four bits give the frame type and
// the bits from 0x10 up give the length, both read as signed values: type 15 reads -1, and the
// length field 0x140 >> 4 = 20 reads -12. Decoding only adds bits. Oversized or negative lengths,
// error frames and unknown types gain 0x800, and the preset 0x400 survives.
TEST(PlainParser, DecodesEachFrameKind) {
    const struct {
        const char* name;
        CanFrame frame;
        std::string summary;
        uint32_t flagsAfter;
        std::vector<Line> detail;
    } cases[] = {
        {"empty data frame", makeFrame(0x00, 0x123, {}), "", 0x00,
         {{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x123"},
          {0, 0, 0, "No data passed with message"}}},
        {"three bytes", makeFrame(0x30, 0x7FF, {0x01, 0xAB, 0x00}), "0x01 0xAB 0x00 ", 0x30,
         {{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x7ff"},
          {0, 3, 0, "Message contains 3 bytes of data"}}},
        {"extended id", makeFrame(0x80, 0x20000123, {1, 2, 3, 4, 5, 6, 7, 0xFF}),
         "0x01 0x02 0x03 0x04 0x05 0x06 0x07 0xFF ", 0x80,
         {{-1, 1, 0, "CAN message ID (extended 29-bit ID): 0x00000123"},
          {0, 8, 0, "Message contains 8 bytes of data"}}},
        {"length 12", makeFrame(0xC0, 0x10, {}), "ERROR: CAN frame with 12 bytes of data", 0xC0 | 0x800,
         {{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x010"},
          {0, 12, 0, "Message contains 12 bytes of data"}}},
        {"length field 20 reads -12", makeFrame(0x140, 0x10, {}),
         "ERROR: CAN frame with -12 bytes of data", 0x140 | 0x800,
         {{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x010"},
          {0, -12, 0, "Message contains -12 bytes of data"}}},
        {"remote request", makeFrame(0x41, 0x701, {}), "Remote request", 0x41,
         {{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x701"},
          {0, 4, 0, "No data passed with remote messages"}}},
        {"error frame, one byte", makeFrame(0x12, 0, {9}), "CAN Error frame", 0x812, {}},
        {"error frame with counters", makeFrame(0x22, 0, {0x80, 0x05}),
         "Error counter info - Tx: 128, Rx: 5", 0x822,
         {{-1, 1, 0, "Message ID field isn't used on error frames"},
          {0, 1, 0, "New value for transmit error counter"},
          {1, 1, 0, "New value for receive error counter"}}},
        {"type 3", makeFrame(0x03, 0, {}), "Unknown frame type: 3", 0x803, {}},
        {"type 15", makeFrame(0x0F, 0, {}), "Unknown frame type: -1", 0x80F, {}},
        {"flags are never cleared", makeFrame(0x400 | 0x10, 0x1, {0xAA}), "0xAA ", 0x410,
         {{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x001"},
          {0, 1, 0, "Message contains 1 bytes of data"}}},
    };
    Parser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // summary decodes in place and may add flag bits, so it gets its own copy.
        CanFrame summaryCopy = c.frame;
        EXPECT_EQ(parser.summary(summaryCopy).ToStdString(), c.summary);
        EXPECT_EQ(summaryCopy.flags, c.flagsAfter);

        // A fresh copy, so the detail decode starts from the case's original flags and must reach
        // the same flagsAfter as the summary did.
        CanFrame detailCopy = c.frame;
        std::unique_ptr<ParsedMessage> msg(parser.parseDetail(detailCopy));
        EXPECT_EQ(detailCopy.flags, c.flagsAfter);
        EXPECT_EQ(msg->getFrame()->flags, c.frame.flags);  // copy taken before decoding
        const auto lines = firstFragments(*msg);
        ASSERT_EQ(lines.size(), c.detail.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].firstByte, c.detail[i].firstByte) << i;
            EXPECT_EQ(lines[i].byteCount, c.detail[i].byteCount) << i;
            EXPECT_EQ(lines[i].style, c.detail[i].style) << i;
            EXPECT_EQ(lines[i].text, c.detail[i].text) << i;
        }
    }
}

// relatedMessages discards what the array held, here 1 and 2, and leaves only the message's own
// index.
TEST(PlainParser, RelatedMessagesAreTheMessageItself) {
    Parser parser;
    wxArrayInt related;
    related.Add(1);
    related.Add(2);
    parser.relatedMessages(7, related);
    ASSERT_EQ(related.GetCount(), 1u);
    EXPECT_EQ(related[0], 7);
}

TEST(ParsedMessage, RejectsFragmentsOutsideTheTableAndLogsThem) {
    LogCapture log;
    ParsedMessage msg{CanFrame()};
    msg.appendFrag("orphan", 0);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Internal error:  ParsedMessage::addFrag with illegal index -1,0");
    EXPECT_EQ(msg.getFrag(0, 0), nullptr);

    for (int i = 0; i < 51; ++i) msg.newLine(wxString::Format("line %d", i), 0);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[1], "Internal error:  ParsedMessage::addFrag with illegal index 50,0");
    EXPECT_EQ(msg.lineCount, 51);
    EXPECT_EQ(msg.getFrag(49, 0)->text, "line 49");

    // A fragCount of 4 shows that newLine restarts the count and that each append raises it even
    // when rejected. The line and its three appends add four log entries, six in all.
    msg.newLine("fresh", 0);  // line 51: rejected too, counters keep counting
    for (int i = 0; i < 3; ++i) msg.appendFrag(i, "x", 0);
    EXPECT_EQ(msg.fragCount, 4);
    EXPECT_EQ(log.messages.size(), 6u);
}

// newLine fills position 0 and the appends try positions 1 to 20. Only position 20 is rejected, so
// positions 0 to 19 hold fragments.
TEST(ParsedMessage, TwentyFragmentsPerLine) {
    LogCapture log;
    ParsedMessage msg{CanFrame()};
    msg.newLine(0, 2, "first", 1);
    for (int i = 1; i < 21; ++i) msg.appendFrag(i, "more", 0);
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Internal error:  ParsedMessage::addFrag with illegal index 0,20");
    EXPECT_NE(msg.getFrag(0, 19), nullptr);
    EXPECT_EQ(msg.getFrag(0, 20), nullptr);
    EXPECT_EQ(msg.getFrag(50, 0), nullptr);
    EXPECT_EQ(msg.getFrag(-1, 0), nullptr);
    const MessageFrag* f = msg.getFrag(0, 0);
    EXPECT_EQ(f->firstByte, 0);
    EXPECT_EQ(f->byteCount, 2);
    EXPECT_EQ(f->style, 1);
}

// The two-argument constructor covers no bytes, and the three-argument one covers a single byte at
// the given index, as the ID line at -1 uses. Style keeps only its low two bits, so 5 becomes 1.
TEST(MessageFrag, ConstructorsSetTheByteRunAndKeepTwoStyleBits) {
    MessageFrag none("t", 5);
    EXPECT_EQ(none.firstByte, 0);
    EXPECT_EQ(none.byteCount, 0);
    EXPECT_EQ(none.style, 1);
    MessageFrag id(-1, "id", 2);
    EXPECT_EQ(id.firstByte, -1);
    EXPECT_EQ(id.byteCount, 1);
    MessageFrag run(3, 4, "run", 3);
    EXPECT_EQ(run.firstByte, 3);
    EXPECT_EQ(run.byteCount, 4);
    EXPECT_EQ(run.style, 3);
}

}  // namespace
