// Summary and detail decoding of NMT, SYNC, node guarding, emergency and the
// frames that fall back on plain CAN, worked out by hand from the decoder's
// texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/decoding/CANopenTestSupport.h"

using namespace canopen_test;

namespace {

// Short aliases keep the flag columns of the case tables narrow.
constexpr uint32_t W = FLAG_WARNING;
constexpr uint32_t E = FLAG_ERROR;

// One case gives a trace name, the input frame, the expected summary, and the flag bits that
// decoding must add. It also gives the expected detail, grouped into lines of fragments.
struct DecodeCase {
    const char* name;
    CanFrame frame;
    std::string summary;
    uint32_t flagsAdded;
    Lines detail;
};

// Decodes each case twice, as the list (summary only) and as the detail
// view, and checks that both give the same summary and flag bits.
void checkCases(const std::vector<DecodeCase>& cases) {
    // A single parser decodes every case in the vector, so no case gets a fresh parser.
    CANopenParser parser;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding writes flags into the frame it is given, so each pass works on its own copy.
        // The check is original | flagsAdded, so decoding may only add bits.
        CanFrame listCopy = c.frame;
        EXPECT_EQ(parser.summary(listCopy).ToStdString(), c.summary);
        EXPECT_EQ(listCopy.flags, c.frame.flags | c.flagsAdded);

        CanFrame detailCopy = c.frame;
        // The message is built on the same copy before parse runs on it.
        ParsedMessage msg(detailCopy);
        EXPECT_EQ(parser.parse(detailCopy, &msg).ToStdString(), c.summary);
        EXPECT_EQ(detailCopy.flags, c.frame.flags | c.flagsAdded);
        const Lines lines = fragments(msg);
        // The size must match before indexing. An ASSERT failure returns from checkCases, so the
        // cases after it are not run.
        ASSERT_EQ(lines.size(), c.detail.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], c.detail[i]) << "line " << i;
    }
}

// Every NMT detail opens with this header line.
const Frag kNmtLine{-1, 1, 0, "CANopen Network Management message"};

// Byte 0 is the service and byte 1 the node. Node 0 reads as all nodes. Nodes 144 (0x90) and 255
// are illegal and add a warning. Services 7 and 0 are unknown and add an error, and both together
// give W | E. A third byte only warns. With fewer than two bytes the summary drops the service,
// and the frame gets an error.
TEST(CANopenParser, NetworkManagement) {
    checkCases({
        {"start node 5", dataFrame(0x000, {0x01, 0x05}), "NMT: Start Remote Node - node 5", 0,
         {{kNmtLine},
          {{0, 1, 0, "NMT service code 1: Start Remote Node"}},
          {{1, 1, 0, "Node number 5"}}}},
        {"reset communications, all nodes", dataFrame(0x000, {0x82, 0x00}),
         "NMT: Reset Communications - all nodes", 0,
         {{kNmtLine},
          {{0, 1, 0, "NMT service code 130: Reset Communications"}},
          {{1, 1, 0, "Node number 0 (all nodes)"}}}},
        {"stop, illegal node", dataFrame(0x000, {0x02, 0x90}),
         "NMT: Stop Remote Node - illegal node", W,
         {{kNmtLine},
          {{0, 1, 0, "NMT service code 2: Stop Remote Node"}},
          {{1, 1, 1, "Node number 144 (illegal node)"}}}},
        {"unknown command", dataFrame(0x000, {0x07, 0x01}), "NMT: Unknown Service - node 1", E,
         {{kNmtLine},
          {{0, 1, 2, "NMT service code 7: Unknown Service"}},
          {{1, 1, 0, "Node number 1"}}}},
        {"pre-operational, node 127", dataFrame(0x000, {0x80, 0x7F}),
         "NMT: Enter Pre-Operational state - node 127", 0,
         {{kNmtLine},
          {{0, 1, 0, "NMT service code 128: Enter Pre-Operational state"}},
          {{1, 1, 0, "Node number 127"}}}},
        {"reset node, extra byte", dataFrame(0x000, {0x81, 0x00, 0xFF}),
         "NMT: Reset Node - all nodes", W,
         {{kNmtLine},
          {{0, 1, 0, "NMT service code 129: Reset Node"}},
          {{1, 1, 0, "Node number 0 (all nodes)"}},
          {{2, 3, 1, "Unexpected extra data. (only two bytes expected)"}}}},
        {"unknown command to an illegal node", dataFrame(0x000, {0x00, 0xFF}),
         "NMT: Unknown Service - illegal node", W | E,
         {{kNmtLine},
          {{0, 1, 2, "NMT service code 0: Unknown Service"}},
          {{1, 1, 1, "Node number 255 (illegal node)"}}}},
        {"one byte", dataFrame(0x000, {0x01}), "NMT - with missing data!", E,
         {{kNmtLine}, {{0, 1, 2, "Not enough data.  Should contain two bytes"}}}},
        // NMT decoding does not look at the frame type: a remote request has
        // no data.
        {"remote request", remoteFrame(0x000), "NMT - with missing data!", E,
         {{kNmtLine}, {{0, 0, 2, "Not enough data.  Should contain two bytes"}}}},
    });
}

// Header line expected first in every SYNC detail.
const Frag kSyncLine{-1, 1, 0, "Standard CANopen SYNC message"};

// Empty data is clean, and any data only warns. A remote request on the SYNC id is an error.
TEST(CANopenParser, Sync) {
    checkCases({
        {"no data", dataFrame(0x080, {}), "SYNC", 0, {{kSyncLine}}},
        {"two bytes", dataFrame(0x080, {0x01, 0x02}), "SYNC", W,
         {{kSyncLine}, {{0, 2, 1, "Unexpected data passed with SYNC message"}}}},
        {"remote request", remoteFrame(0x080), "Remote request with SYNC message ID?", E,
         {{kSyncLine}, {{0, 1, 2, "This is a remote request, should be a data message"}}}},
    });
}

// The node is id & 0x7F, so 0x705 is node 5 and 0x77F is node 127. A remote frame reads as a
// request to the node and a data frame as a reply from it. In the state byte the top bit is the
// toggle and the low seven bits the state. For example, 0x86 = 10000110 gives toggle 1 and state
// 6, which is invalid and an error. A zero byte is boot-up, with no toggle or state lines. No data
// is an error, and extra bytes only warn.
TEST(CANopenParser, NodeGuarding) {
    // Header shared by the replies from node 5.
    const Frag from5{-1, 1, 0, "Node guarding message from node 5"};
    checkCases({
        {"request", remoteFrame(0x705), "GUARD->5: Node guarding request", 0,
         {{{-1, 1, 0, "Node guarding message to node 5"}},
          {{0, 1, 0, "Request for node guarding information"}}}},
        {"boot-up", dataFrame(0x705, {0x00}), "GUARD<-5: Boot-up message", 0,
         {{from5},
          {{0, 1, 0, "Node guarding state information: 0x00 (00000000)"},
           {0, 1, 0, "zero byte indicates boot-up message"}}}},
        {"operational, toggle set", dataFrame(0x705, {0x85}), "GUARD<-5: node is Operational", 0,
         {{from5},
          {{0, 1, 0, "Node guarding state information: 0x85 (10000101)"},
           {0, 1, 0, "Toggle bit (1xxxxxxx)"},
           {0, 1, 0, "Node state 5 (x0000101) - Operational"}}}},
        {"pre-operational", dataFrame(0x705, {0x7F}), "GUARD<-5: node is Pre-operational", 0,
         {{from5},
          {{0, 1, 0, "Node guarding state information: 0x7f (01111111)"},
           {0, 1, 0, "Toggle bit (0xxxxxxx)"},
           {0, 1, 0, "Node state 127 (x1111111) - Pre-operational"}}}},
        {"stopped, node 127", dataFrame(0x77F, {0x84}), "GUARD<-127: node is Stopped", 0,
         {{{-1, 1, 0, "Node guarding message from node 127"}},
          {{0, 1, 0, "Node guarding state information: 0x84 (10000100)"},
           {0, 1, 0, "Toggle bit (1xxxxxxx)"},
           {0, 1, 0, "Node state 4 (x0000100) - Stopped"}}}},
        {"invalid state", dataFrame(0x705, {0x03}), "GUARD<-5: Badly formed node guard response",
         E,
         {{from5},
          {{0, 1, 0, "Node guarding state information: 0x03 (00000011)"},
           {0, 1, 0, "Toggle bit (0xxxxxxx)"},
           {0, 1, 2, "Node state 3 (x0000011) - Invalid state"}}}},
        {"no data", dataFrame(0x705, {}), "GUARD<-5: Badly formed node guard response", E,
         {{from5}, {{0, 0, 2, "No data passed.  Node guarding messages require 1 byte of data"}}}},
        {"extra byte", dataFrame(0x705, {0x05, 0x00}), "GUARD<-5: node is Operational", W,
         {{from5},
          {{0, 1, 0, "Node guarding state information: 0x05 (00000101)"},
           {0, 1, 0, "Toggle bit (0xxxxxxx)"},
           {0, 1, 0, "Node state 5 (x0000101) - Operational"}},
          {{1, 2, 1, "Unexpected data passed with guard message"}}}},
        {"invalid state with extra bytes", dataFrame(0x705, {0x86, 1, 2}),
         "GUARD<-5: Badly formed node guard response", W | E,
         {{from5},
          {{0, 1, 0, "Node guarding state information: 0x86 (10000110)"},
           {0, 1, 0, "Toggle bit (1xxxxxxx)"},
           {0, 1, 2, "Node state 6 (x0000110) - Invalid state"}},
          {{1, 3, 1, "Unexpected data passed with guard message"}}}},
    });
}

// Header for node 1 emergencies. Its level field is 1 even in the case that adds no flags.
const Frag kEmcyFrom1{-1, 1, 1, "Emergency message from node 1"};

// Builds an eight-byte frame on 0x081 (node 1). The code goes low byte first, so 0x2131 is sent as
// 0x31, 0x21. The register sits at byte 2, and zeros fill the rest. regLine is a single line, so
// this helper only fits registers that produce no bit lines.
DecodeCase emergency(const char* name, uint16_t code, uint8_t reg, const std::string& text,
                     uint32_t flagsAdded, const std::string& regLine) {
    return {name,
            dataFrame(0x081, {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8), reg, 0,
                              0, 0, 0, 0}),
            "EMCY.1: " + text,
            flagsAdded,
            {{kEmcyFrom1},
             {{0, 2, 0,
               std::string(wxString::Format("Emergency error code: 0x%04x - ", code).ToStdString()) +
                   text}},
             {{2, 1, 0, regLine}},
             {{3, 8, 0, "Manufacturer specific error information"}}}};
}

// Traces the three fallbacks. 0x2131 has its own row. 0x2134 uses the row of 0x2130. 0x2160 only
// matches 0x2100's category. 0xA123 and 0x0001 match nothing. In these cases every nonzero code
// adds a warning. Code 0 adds nothing: "Error cleared" when the register is 0, "No error" when a
// register bit is set.
TEST(CANopenParser, EmergencyCodes) {
    checkCases({
        {"generic error", dataFrame(0x081, {0x00, 0x10, 0x01, 0, 0, 0, 0, 0}),
         "EMCY.1: Generic Error", W,
         {{kEmcyFrom1},
          {{0, 2, 0, "Emergency error code: 0x1000 - Generic Error"}},
          {{2, 1, 0, "Error register: 0x01 (00000001)"},
           {2, 1, 0, "Bit 0 set (xxxxxxx1) - Generic Error"}},
          {{3, 8, 0, "Manufacturer specific error information"}}}},
        emergency("exact row", 0x2131, 0, "Short circuit phase", W, "Error register: 0x00 (00000000)"),
        emergency("row of code & 0xFFF0", 0x2134, 0, "Short circuit", W,
                  "Error register: 0x00 (00000000)"),
        emergency("row of code & 0xFF00", 0x2160, 0, "Unknown code of type Current, device input side",
                  W, "Error register: 0x00 (00000000)"),
        emergency("no row", 0xA123, 0, "Unknown emergency code", W,
                  "Error register: 0x00 (00000000)"),
        emergency("low byte only", 0x0001, 0, "Unknown emergency code", W,
                  "Error register: 0x00 (00000000)"),
        emergency("last row, masked", 0xFF12, 0, "Unknown code of type Device specific", W,
                  "Error register: 0x00 (00000000)"),
        emergency("cleared", 0x0000, 0x00, "Error cleared", 0, "Error register: 0x00 (00000000)"),
        {"no error but register set", dataFrame(0x081, {0, 0, 0x01, 0, 0, 0, 0, 0}),
         "EMCY.1: No error", 0,
         {{kEmcyFrom1},
          {{0, 2, 0, "Emergency error code: 0x0000 - No error"}},
          {{2, 1, 0, "Error register: 0x01 (00000001)"},
           {2, 1, 0, "Bit 0 set (xxxxxxx1) - Generic Error"}},
          {{3, 8, 0, "Manufacturer specific error information"}}}},
    });
}

// Register 0xFF lists all eight bit lines. Five or three bytes warn with a length line yet still
// decode the code and register. With three bytes there is no manufacturer line at all. Two or no
// bytes give an error and only the length line. With a length field of 12 there is no length line,
// and the manufacturer line reaches 12.
TEST(CANopenParser, EmergencyRegisterBitsAndLengths) {
    checkCases({
        {"every register bit", dataFrame(0x0FF, {0x12, 0x71, 0xFF, 1, 2, 3, 4, 5}),
         "EMCY.127: Over current brake chopper", W,
         {{{-1, 1, 1, "Emergency message from node 127"}},
          {{0, 2, 0, "Emergency error code: 0x7112 - Over current brake chopper"}},
          {{2, 1, 0, "Error register: 0xff (11111111)"},
           {2, 1, 0, "Bit 0 set (xxxxxxx1) - Generic Error"},
           {2, 1, 0, "Bit 1 set (xxxxxx1x) - Current"},
           {2, 1, 0, "Bit 2 set (xxxxx1xx) - Voltage"},
           {2, 1, 0, "Bit 3 set (xxxx1xxx) - Temperature"},
           {2, 1, 0, "Bit 4 set (xxx1xxxx) - Communication Error"},
           {2, 1, 0, "Bit 5 set (xx1xxxxx) - Device Profile Specific"},
           {2, 1, 0, "Bit 6 set (x1xxxxxx) - Reserved (should be zero)"},
           {2, 1, 0, "Bit 7 set (1xxxxxxx) - Manufacturer Specific"}},
          {{3, 8, 0, "Manufacturer specific error information"}}}},
        {"five bytes", dataFrame(0x081, {0x10, 0x81, 0x10, 0xAA, 0xBB}),
         "EMCY.1: CAN Overrun (Objects lost)", W,
         {{kEmcyFrom1},
          {{0, 5, 1, "Emergency messages should have 8 bytes of data"}},
          {{0, 2, 0, "Emergency error code: 0x8110 - CAN Overrun (Objects lost)"}},
          {{2, 1, 0, "Error register: 0x10 (00010000)"},
           {2, 1, 0, "Bit 4 set (xxx1xxxx) - Communication Error"}},
          {{3, 5, 0, "Manufacturer specific error information"}}}},
        {"three bytes, code 0", dataFrame(0x081, {0x00, 0x00, 0x00}), "EMCY.1: Error cleared", W,
         {{kEmcyFrom1},
          {{0, 3, 1, "Emergency messages should have 8 bytes of data"}},
          {{0, 2, 0, "Emergency error code: 0x0000 - Error cleared"}},
          {{2, 1, 0, "Error register: 0x00 (00000000)"}}}},
        {"two bytes", dataFrame(0x081, {0x00, 0x10}), "EMCY.1: Badly formed emergency message", E,
         {{kEmcyFrom1}, {{0, 2, 2, "Emergency messages should have 8 bytes of data"}}}},
        {"no data", dataFrame(0x081, {}), "EMCY.1: Badly formed emergency message", E,
         {{kEmcyFrom1}, {{0, 0, 2, "Emergency messages should have 8 bytes of data"}}}},
        {"length field 12", frameWithLengthField(0x081, 12, {0x00, 0x30, 0x04}), "EMCY.1: Voltage",
         W,
         {{kEmcyFrom1},
          {{0, 2, 0, "Emergency error code: 0x3000 - Voltage"}},
          {{2, 1, 0, "Error register: 0x04 (00000100)"},
           {2, 1, 0, "Bit 2 set (xxxxx1xx) - Voltage"}},
          {{3, 12, 0, "Manufacturer specific error information"}}}},
        {"length field 20 reads -12", frameWithLengthField(0x081, 20, {}),
         "EMCY.1: Badly formed emergency message", E,
         {{kEmcyFrom1}, {{0, -12, 2, "Emergency messages should have 8 bytes of data"}}}},
        {"remote request", remoteFrame(0x081), "EMCY.1: Remote request to emergency object?", E,
         {{kEmcyFrom1}, {{0, 1, 2, "Remote request to emergency object is not valid"}}}},
    });
}

// These frames fall back on plain CAN decoding. PDO 0x181 and TIME 0x100 are not decoded here.
// 0x580 has node bits 0, so it is not taken as SDO. Extended ids stay plain even when their low
// bits match EMCY or guarding: 0x20000081 shows as extended 0x00000081. The error frame reads its
// bytes as counters, 0x80 = 128 and 0x05 = 5. Frame type 3 gives an error and no detail lines.
TEST(CANopenParser, FramesOutsideTheServicesDecodeAsPlainCan) {
    const std::string pdoId = "CAN message ID (standard 11-bit ID): 0x181";
    CanFrame errorFrame = dataFrame(0x705, {0x80, 0x05});
    errorFrame.setType(FRAME_ERROR);
    CanFrame type3 = dataFrame(0x000, {0x01, 0x05});
    type3.setType(3);
    checkCases({
        {"PDO", dataFrame(0x181, {0x01, 0x02}), "0x01 0x02 ", 0,
         {{{-1, 1, 0, pdoId}}, {{0, 2, 0, "Message contains 2 bytes of data"}}}},
        {"TIME", dataFrame(0x100, {0xAB}), "0xAB ", 0,
         {{{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x100"}},
          {{0, 1, 0, "Message contains 1 bytes of data"}}}},
        {"node 0 of the SDO range", dataFrame(0x580, {0x40}), "0x40 ", 0,
         {{{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x580"}},
          {{0, 1, 0, "Message contains 1 bytes of data"}}}},
        {"extended identifier of an EMCY", dataFrame(0x20000081, {0x00, 0x10, 0x01}),
         "0x00 0x10 0x01 ", 0,
         {{{-1, 1, 0, "CAN message ID (extended 29-bit ID): 0x00000081"}},
          {{0, 3, 0, "Message contains 3 bytes of data"}}}},
        {"extended identifier 0x80", dataFrame(0x20000080, {}), "", 0,
         {{{-1, 1, 0, "CAN message ID (extended 29-bit ID): 0x00000080"}},
          {{0, 0, 0, "No data passed with message"}}}},
        {"extended guarding request", remoteFrame(0x20000705), "Remote request", 0,
         {{{-1, 1, 0, "CAN message ID (extended 29-bit ID): 0x00000705"}},
          {{0, 0, 0, "No data passed with remote messages"}}}},
        {"error frame on a guarding id", errorFrame, "Error counter info - Tx: 128, Rx: 5", E,
         {{{-1, 1, 0, "Message ID field isn't used on error frames"}},
          {{0, 1, 0, "New value for transmit error counter"}},
          {{1, 1, 0, "New value for receive error counter"}}}},
        {"frame type 3 on the NMT id", type3, "Unknown frame type: 3", E, {}},
    });
}

// Decoding a clean frame leaves warning and error bits that were already set.
TEST(CANopenParser, DecodingNeverClearsFlagBits) {
    CANopenParser parser;
    CanFrame frame = dataFrame(0x705, {0x05});
    frame.flags |= FLAG_WARNING | FLAG_ERROR;
    EXPECT_EQ(parser.summary(frame), "GUARD<-5: node is Operational");
    EXPECT_EQ(frame.flags & (FLAG_WARNING | FLAG_ERROR), FLAG_WARNING | FLAG_ERROR);
}

// Service 7 sets FLAG_ERROR on the caller's frame. The message's own frame lacks the bit, so it
// holds the frame as it was passed in. The three lines are header, service and node.
TEST(CANopenParser, DetailKeepsTheFrameAsItWasBeforeDecoding) {
    CANopenParser parser;
    CanFrame frame = dataFrame(0x000, {0x07, 0x01});
    std::unique_ptr<ParsedMessage> msg(parser.parseDetail(frame));
    EXPECT_EQ(frame.flags & FLAG_ERROR, FLAG_ERROR);
    EXPECT_EQ(msg->getFrame()->flags & FLAG_ERROR, 0u);
    EXPECT_EQ(fragments(*msg).size(), 3u);
}

// findNode creates the network and node on first use and returns them afterwards. lastGuard starts
// at -1. Nodes are kept per network, so port 4 gets its own node 42. Port 255 is accepted.
TEST(CANopenParser, NetworksAndNodesAreMadeOnFirstUseAndKept) {
    CANopenParser parser;
    CANopenNode* node = parser.findNode(3, 42);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->nodeId, 42);
    EXPECT_EQ(node->lastGuard, -1);
    EXPECT_EQ(parser.findNode(3, 42), node);
    EXPECT_NE(parser.findNode(4, 42), node);
    EXPECT_EQ(parser.findNet(3)->findNode(42), node);
    EXPECT_EQ(parser.findNet(255), parser.findNet(255));
}

using CANopenParserDeathTest = ::testing::Test;

// The threadsafe style runs each death statement in a fresh run of the test binary. Port 256 is
// refused, and so are node ids 0 and 128, so ids must lie in 1 to 127.
TEST_F(CANopenParserDeathTest, InvalidPortOrNodeIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CANopenParser parser;
    EXPECT_DEATH(parser.findNet(256), "CANopenParser::findNet with invalid port 256");
    EXPECT_DEATH(parser.findNode(0, 0), "CANopenNetwork::findNode with invalid id 0");
    EXPECT_DEATH(parser.findNode(0, 128), "CANopenNetwork::findNode with invalid id 128");
}

}  // namespace
