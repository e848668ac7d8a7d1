// DeviceNet decoding of the frames that need no registered connection: the
// dispatch by message group, the duplicate MAC ID check, unconnected explicit
// messages and the CIP texts. Expected texts are worked out by hand.
#include <memory>

#include "capture/MessageStore.h"
#include "decoding/devicenet/CipTables.h"
#include "tests/decoding/DeviceNetTestSupport.h"

namespace {

using namespace dntest;

// Checks decoding of DeviceNet frames the parser handles with no registered connection: non-data
// and 29-bit frames, dispatch by group 1–4 identifier, the group 2 duplicate MAC ID check, group 3
// unconnected explicit messages, and the status, class and service text tables. Table cases pair a
// frame with its expected summary, flags and detail Lines. check() runs a detail decode and then
// confirms that neither the node nor the connection registry gained an entry. Separate tests show
// that a summary decode records an open request the detail decode left alone, that decoding sets
// flags on the caller's frame but not on the message's copy, and that storing frames through
// MessageStore registers nothing.
struct Case {
    const char* name;
    CanFrame frame;
    std::string summary;
    uint32_t flags;
    std::vector<Line> lines;
};

// The frame is taken by value, so the dnFrame result is retyped and returned as a copy. The
// remote, error and unknown-type frames are built this way.
CanFrame withType(CanFrame f, uint32_t type) {
    f.setType(type);
    return f;
}

// Each case is decoded once with a detail message; none of them may touch
// the registries.
class DeviceNetParserTest : public DeviceNetFixture {
protected:
    // No clear() runs between cases, so an entry left by one case fails that same case's registry
    // checks.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Decoded d = detail(c.frame);
            EXPECT_EQ(d.summary, c.summary);
            EXPECT_EQ(d.flags, c.flags);
            EXPECT_EQ(d.lines, c.lines);
            EXPECT_EQ(DeviceNetNode::first(), nullptr);
            EXPECT_EQ(ExplicitConnection::first(), nullptr);
        }
    }
};

// A 29-bit frame is summarised as its data bytes in hex, each followed by a space, even though its
// low bits match a group 3 unconnected identifier. An error frame reads bytes 0 and 1 as the
// transmit and receive counters: 0x80 = 128 and 5. Type 3 gives no lines.
TEST_F(DeviceNetParserTest, OtherThanElevenBitDataFramesArePlainCan) {
    check({
        {"29-bit identifier with group 3 bits",
         dnFrame(0x20000785, {0x03, 0x4B}),
         "0x03 0x4B ",
         0,
         {{{-1, 1, 0, "CAN message ID (extended 29-bit ID): 0x00000785"}},
          {{0, 2, 0, "Message contains 2 bytes of data"}}}},
        {"remote request",
         withType(dnFrame(0x40F, {}), FRAME_REMOTE),
         "Remote request",
         0,
         {{{-1, 1, 0, "CAN message ID (standard 11-bit ID): 0x40f"}},
          {{0, 0, 0, "No data passed with remote messages"}}}},
        {"error frame",
         withType(dnFrame(0x785, {0x80, 0x05}), FRAME_ERROR),
         "Error counter info - Tx: 128, Rx: 5",
         FLAG_ERROR,
         {{{-1, 1, 0, "Message ID field isn't used on error frames"}},
          {{0, 1, 0, "New value for transmit error counter"}},
          {{1, 1, 0, "New value for receive error counter"}}}},
        {"unknown type", withType(dnFrame(0x1C5, {}), 3), "Unknown frame type: 3", FLAG_ERROR, {}},
    });
}

TEST_F(DeviceNetParserTest, GroupMessagesHaveASummaryAndNoDetail) {
    // Generic group messages produce no detail Lines at all.
    const std::vector<uint8_t> two{0x11, 0x22};
    check({
        {"group 1, message 7, MAC 5", dnFrame(0x1C5, two), "Type 1 DeviceNet message, 7", 0, {}},
        {"group 1, lowest identifier", dnFrame(0x000, {}), "Type 1 DeviceNet message, 0", 0, {}},
        {"group 1, message 15", dnFrame(0x3FF, two), "Type 1 DeviceNet message, 15", 0, {}},
        {"group 2, MAC 1, message 6", dnFrame(0x40E, two), "Type 2 DeviceNet message, 6", 0, {}},
        {"group 2, MAC 63, message 3", dnFrame(0x5FB, two), "Type 2 DeviceNet message, 3", 0, {}},
        {"group 3, message 0", dnFrame(0x600, two), "Type 3 DeviceNet message, msg id 0", 0, {}},
        {"group 3, message 3", dnFrame(0x6C1, two), "Type 3 DeviceNet message, msg id 3", 0, {}},
        {"highest group 3 identifier",
         dnFrame(0x7BF, two),
         "Unconnected Explicit Request from 63 to 17",
         0,
         {{{-1, 1, 0, "Unconnected explicit message from 63"}},
          {{0, 1, 0, "Destination MAC address 0x11 (x0010001)"}}}},
        {"group 4, message 0", dnFrame(0x7C0, two), "Type 4 DeviceNet message with id 0", 0, {}},
        {"group 4, 0x2C", dnFrame(0x7EC, two), "Comm faulted response message", 0, {}},
        {"group 4, 0x2D", dnFrame(0x7ED, two), "Comm faulted request message", 0, {}},
        {"group 4, 0x2E", dnFrame(0x7EE, two), "Offline ownership response message", 0, {}},
        {"group 4, 0x2F", dnFrame(0x7EF, two), "Offline ownership request message", 0, {}},
        {"group 4, message 63", dnFrame(0x7FF, two), "Type 4 DeviceNet message with id 63", 0, {}},
    });
}

// The check is group 2 message 7: 0x40F is MAC 1, 0x417 MAC 2 and 0x5FF MAC 63. Byte 0 holds the
// request/response bit and a 7-bit port, bytes 1–2 the vendor and bytes 3–6 the serial, both
// little-endian: 78 56 34 12 reads 0x12345678. An eighth byte is ignored. Fewer than seven bytes
// give an error line over the data length, and a length field of 16 yields a count of -16.
TEST_F(DeviceNetParserTest, DuplicateMacIdCheck) {
    const std::vector<uint8_t> seven{0x85, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
    check({
        {"response, node 1",
         dnFrame(0x40F, seven),
         "Node 1 - Duplicate ID check",
         0,
         {{{-1, 1, 0, "Duplicate ID check message from node 1"}},
          {{0, 1, 0, "R/R code (1xxxxxxx), Dupliciate ID response to node 1"}},
          {{0, 1, 0, "Physical port number 5 (x0000101)"}},
          {{1, 2, 0, "Vendor ID: 0x1234"}},
          {{3, 4, 0, "Serial number: 0x12345678"}}}},
        {"request, node 63, eight bytes",
         dnFrame(0x5FF, {0x02, 0xEF, 0xBE, 0x0D, 0xF0, 0xAD, 0x0B, 0x99}),
         "Node 63 - Duplicate ID check",
         0,
         {{{-1, 1, 0, "Duplicate ID check message from node 63"}},
          {{0, 1, 0, "R/R code (0xxxxxxx), Dupliciate ID request from node 63"}},
          {{0, 1, 0, "Physical port number 2 (x0000010)"}},
          {{1, 2, 0, "Vendor ID: 0xbeef"}},
          {{3, 4, 0, "Serial number: 0x0badf00d"}}}},
        {"six bytes",
         dnFrame(0x40F, {0x85, 0x34, 0x12, 0x78, 0x56, 0x34}),
         "Duplicate ID check with missing data",
         FLAG_ERROR,
         {{{-1, 1, 0, "Duplicate ID check message from node 1"}},
          {{0, 6, 2, "Invalid data, 7 bytes required."}}}},
        {"no bytes",
         dnFrame(0x417, {}),
         "Duplicate ID check with missing data",
         FLAG_ERROR,
         {{{-1, 1, 0, "Duplicate ID check message from node 2"}},
          {{0, 0, 2, "Invalid data, 7 bytes required."}}}},
        {"length field 16 reads -16",
         dnFrame(0x40F, seven, 16),
         "Duplicate ID check with missing data",
         FLAG_ERROR,
         {{{-1, 1, 0, "Duplicate ID check message from node 1"}},
          {{0, -16, 2, "Invalid data, 7 bytes required."}}}},
    });
}

// Detail shows only the source and destination Lines. The destination is the low six bits of byte
// 0, so 0x45 gives 5. Services other than error and close give the generic request or response
// text. Service 20, with or without bit 7, reads bytes 2–3 as a status code, and 08 FF becomes
// "Service not supported" with FLAG_WARNING.
TEST_F(DeviceNetParserTest, UnconnectedMessagesWithoutRegistryEffects) {
    // 0x743 is group 3 message 5 (0x143 >> 6) from MAC 3, and that message number gives the
    // Response texts.
    const Line idLine{{-1, 1, 0, "Unconnected explicit message from 3"}};
    const Line toFive{{0, 1, 0, "Destination MAC address 0x05 (x0000101)"}};
    check({
        {"service without a text of its own",
         dnFrame(0x785, {0x03, 0x0E, 0x01}),
         "Unconnected Explicit Request from 5 to 3",
         0,
         {{{-1, 1, 0, "Unconnected explicit message from 5"}},
          {{0, 1, 0, "Destination MAC address 0x03 (x0000011)"}}}},
        {"destination masked to 6 bits",
         dnFrame(0x743, {0x45, 0x81}),
         "Unconnected Explicit Response from 3 to 5",
         0,
         {idLine, toFive}},
        {"error response",
         dnFrame(0x743, {0x05, 0x94, 0x08, 0xFF}),
         "Error response: Service not supported",
         FLAG_WARNING,
         {idLine, toFive}},
        {"error response, whole code",
         dnFrame(0x743, {0x05, 0x94, 0x02, 0x01}),
         "Error response: Group select resource not supported",
         FLAG_WARNING,
         {idLine, toFive}},
        {"error response, additional code",
         dnFrame(0x743, {0x05, 0x94, 0x08, 0x05}),
         "Error response: Service not supported, Additional info: 0x05",
         FLAG_WARNING,
         {idLine, toFive}},
        {"error service with the request bit",
         dnFrame(0x743, {0x05, 0x14, 0x2B, 0x07}),
         "Error response: General error 0x2b, Additional info: 0x07",
         FLAG_WARNING,
         {idLine, toFive}},
        {"close response",
         dnFrame(0x743, {0x05, 0xCC, 0x04, 0x00}),
         "Close Explicit Message response",
         0,
         {idLine, toFive}},
        {"close request that matches nothing",
         dnFrame(0x785, {0x03, 0x4C, 0x04, 0x00}),
         "Close Explicit Message request",
         0,
         {{{-1, 1, 0, "Unconnected explicit message from 5"}},
          {{0, 1, 0, "Destination MAC address 0x03 (x0000011)"}}}},
        {"fragmented, detail",
         dnFrame(0x743, {0x85, 0x94, 0x08, 0xFF}),
         "Unconnected Explicit Response from 3 to 5",
         0,
         {idLine, toFive, {{1, 4, 1, "Fragmented message (not yet handled)"}}}},
    });
}

// The fragment bit makes the detail decode add a level-1 line and name no service. The summary
// decode ignores the bit: the same 0x85 error response still reads its status, and the fragmented
// open request is still named and recorded.
TEST_F(DeviceNetParserTest, OnlyTheDetailDecodeLooksAtTheUnconnectedFragmentBit) {
    const CanFrame open = dnFrame(0x785, {0x83, 0x4B, 0x00, 0x01});
    const Decoded d = detail(open);
    EXPECT_EQ(d.summary, "Unconnected Explicit Request from 5 to 3");
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_EQ(d.lines[2], (Line{{1, 4, 1, "Fragmented message (not yet handled)"}}));
    EXPECT_EQ(DeviceNetNode::first(), nullptr);  // the detail decode recorded nothing

    uint32_t flags = 0;
    EXPECT_EQ(summary(dnFrame(0x743, {0x85, 0x94, 0x08, 0xFF}), &flags),
              "Error response: Service not supported");
    EXPECT_EQ(flags, FLAG_WARNING);
    EXPECT_EQ(summary(open), "Open Explicit Message request");
    // Node 5's slot 3, matching destination MAC 3, takes byte 3 of the request, 0x01.
    EXPECT_EQ(DeviceNetNode::find(5)->openRequest[3], 0x01);
}

// The low byte is the general status and the high byte the additional code. Whole codes match
// first. Otherwise the general text is used, followed by ", Additional info" unless the high byte
// is 0xFF, so 0x0002 still shows 0x00. Unnamed statuses read "General error 0x..", as 0x23 and
// 0x2b do.
TEST(DeviceNetStatusText, WholeCodesThenGeneralStatusAndAdditionalCode) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0x0102, "Group select resource not supported"},
        {0x0120, "Group select field out of range"},
        {0x0202, "Server out of connections"},
        {0x0220, "Client source message ID invalid"},
        {0x0302, "Server out of message IDs"},
        {0x0402, "Duplicate client source message ID"},
        {0xFF01, "Connection failure"},
        {0x0502, "Resource Unavailable, Additional info: 0x05"},
        {0x0002, "Resource Unavailable, Additional info: 0x00"},
        {0xFF0B, "Already in requested mode/state"},
        {0xFF15, "Too much data"},
        {0xFF16, "Object does not exist"},
        {0xFF22, "Invalid reply received"},
        {0xFF25, "Key failure in path"},
        {0xFF2A, "Group 2 only server general failure"},
        {0xFF00, "General error 0x00"},
        {0xFF23, "General error 0x23"},
        {0x0124, "General error 0x24, Additional info: 0x01"},
        {0xFF2B, "General error 0x2b"},
        {0xFFFF, "General error 0xff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceNetParser::statusText(c.code).ToStdString(), c.text) << c.code;
}

TEST(DeviceNetNames, ClassAndServiceNames) {
    const struct {
        int code;
        const char* name;
    } classes[] = {{1, "Identity object"},
                   {3, "DeviceNet object"},
                   {7, "Register object"},
                   {15, "Parameter object"},
                   {100, "Quelta Error log"},
                   {102, "Quelta ZQW info"},
                   {0, "Unknown"},
                   {8, "Unknown"},
                   {103, "Unknown"},
                   {0x0101, "Unknown"}};
    // 0x0101 gives Unknown, so the code is not cut to its low byte, which would give class 1,
    // Identity object.
    for (const auto& c : classes) EXPECT_STREQ(cipClassName(c.code), c.name) << c.code;
    const struct {
        int code;
        const char* name;
    } services[] = {{0x01, "Get Attribute All"},
                    {0x0A, "Multiple Service Packet"},
                    {0x0D, "Apply Attributes"},
                    {0x0E, "Get Attribute Single"},
                    {0x10, "Set Attribute Single"},
                    {0x11, "Find next object instance"},
                    {0x17, "No Operation"},
                    {0x1B, "Remove Member"},
                    {0x4B, "Allocate Master/Slave connection set"},
                    {0x4C, "Close connection"},
                    {0x00, "Unknown"},
                    {0x0B, "Unknown"},
                    {0x0F, "Unknown"},
                    {0x12, "Unknown"},
                    {0x4D, "Unknown"}};
    for (const auto& s : services) EXPECT_STREQ(cipServiceName(s.code), s.name) << s.code;
    // The path text reuses the class name, followed by the instance and attribute in decimal.
    EXPECT_EQ(attributePathText(15, 259, 5).ToStdString(),
              "class Parameter object, obj: 259, attrib: 5");
}

TEST_F(DeviceNetParserTest, NoMessageIsRelatedAndDetailKeepsTheFrameAsGiven) {
    wxArrayInt related;
    related.Add(3);
    // The array comes back empty even though it was handed over holding 3.
    parser.relatedMessages(7, related);
    EXPECT_EQ(related.GetCount(), 0u);

    CanFrame frame = dnFrame(0x40F, {0x85});
    std::unique_ptr<ParsedMessage> msg(parser.parseDetail(frame));
    // Decoding this one-byte duplicate check sets FLAG_ERROR on the frame passed in.
    EXPECT_EQ(frame.flags & FLAG_ERROR, FLAG_ERROR);
    EXPECT_EQ(msg->getFrame()->flags & FLAG_ERROR, 0u);  // copied before decoding
    // The identifier Line plus the invalid-data Line.
    EXPECT_EQ(linesOf(*msg).size(), 2u);
}

TEST_F(DeviceNetParserTest, StoringFramesTouchesNoRegistry) {
    // The store calls the decoder's tracking for each frame: nothing happens
    // there; only decoding fills the registries.
    MessageStore store(16);
    store.setTracker(&parser);
    // The same open request that, per the test above, a summary decode records on node 5.
    store.add(dnFrame(0x785, {0x03, 0x4B, 0x00, 0x01}));
    store.add(dnFrame(0x743, {0x05, 0xCB, 0x00, 0x02, 0x04, 0x00}));
    store.setTracker(nullptr);
    EXPECT_EQ(DeviceNetNode::first(), nullptr);
    EXPECT_EQ(ExplicitConnection::first(), nullptr);
}

}  // namespace
