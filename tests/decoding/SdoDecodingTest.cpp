// Summary and detail decoding of single SDO frames, worked out by hand from
// the decoder's texts. Block transfers, whose decoding depends on the stored
// frames around them, are in SdoBlockDecodingTest.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/decoding/CANopenTestSupport.h"
#include "tests/decoding/SdoDecodeCheck.h"

using namespace canopen_test;

namespace {

// The summary flags a case expects: each case below with a fragment whose third field is 1 expects
// W, each with a third field of 2 expects E, and cases whose fragments are all 0 expect 0.
constexpr uint32_t W = FLAG_WARNING;
constexpr uint32_t E = FLAG_ERROR;
// Direction line: first field -1 places it before any byte fragment. The text follows the
// identifier: 0x605 is a request to node 5 and 0x585 the reply, since 0x605 - 0x600 = 0x585 -
// 0x580 = 5.
const Frag kTo{-1, 1, 0, "SDO message to node 5"};
const Frag kFrom{-1, 1, 0, "SDO message from node 5"};

// Fragments for bytes 1 to 3 of initiate and abort frames. The index is bytes 1-2 little endian
// (0x00, 0x60 gives 0x6000) and the sub-index is byte 3. The identifier always prints the
// sub-index (0x6000.0x00), while the summary drops a zero one.
std::vector<Frag> objectLine(const std::string& id, const std::string& index,
                             const std::string& sub) {
    return {{1, 3, 0, "CANopen object identifier " + id},
            {1, 2, 0, "Object Index: " + index},
            {3, 1, 0, "Object sub-index: " + sub}};
}

// The top three bits of the control byte are the command code, read by direction: 2 is Initiate
// Upload from the client and Initiate Upload Response from the server. In initiate frames, bit 1
// marks expedited, bit 0 marks size given, and bits 3-2 hold n, with data size 4 - n.
TEST(SdoDecoding, InitiateFrames) {
    // Warnings worked by hand: 0x25 = 001|0|01|0|1 is not expedited yet has n = 1, which warns
    // while bytes 4-7 still give size 10. 0x30 sets reserved bit 4. 0x61 from the server is code
    // 3, Initiate Download Response, whose low five bits 00001 must be clear; its nonzero byte 6
    // warns with a wording unlike the request's.
    CANopenParser parser;
    // Example: 0x4B = 010|0|10|1|1 gives code 2 and n = 2, so 4 - 2 = 2 bytes, read little endian
    // from bytes 4-5 as 0x0637. 0x27 has n = 1, giving three bytes, 0x030201. Without size (0x22),
    // all four bytes print as 0x0000000f. A non-expedited frame with size set reads bytes 4-7 as a
    // signed size, so FF FF FF FF prints as -1 bytes, with no flag.
    checkSdoCases(
        parser,
        {
            {"initiate upload request",
             dataFrame(0x605, {0x40, 0x00, 0x60, 0x00, 0, 0, 0, 0}),
             "SDO->5: get object 0x6000",
             0,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x40 (01000000)"},
               {0, 1, 0, "Command Code: 2 (010xxxxx), Initiate Upload"}},
              objectLine("0x6000.0x00", "0x6000", "0x00"),
              {{4, 4, 0, "Reserved"}}}},
            {"expedited upload response of 2 bytes",
             dataFrame(0x585, {0x4B, 0x41, 0x60, 0x00, 0x37, 0x06, 0x00, 0x00}),
             "SDO<-5: Status word is 0x0637",
             0,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0x4b (01001011)"},
               {0, 1, 0, "Command Code: 2 (010xxxxx), Initiate Upload Response"},
               {0, 1, 0, "Data size (xxxx10xx) indicates 2 bytes of data passed"},
               {0, 1, 0, "Expedited transfer (xxxxxx1x)"},
               {0, 1, 0, "Message includes size information (xxxxxxx1)"}},
              objectLine("0x6041.0x00", "0x6041", "0x00"),
              {{4, 2, 0, "Object data value: 0x0637"}}}},
            {"expedited download of 4 bytes",
             dataFrame(0x605, {0x23, 0x00, 0x60, 0x00, 0x01, 0x02, 0x03, 0x04}),
             "SDO->5: set object 0x6000 to 0x04030201",
             0,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x23 (00100011)"},
               {0, 1, 0, "Command Code: 1 (001xxxxx), Initiate Download"},
               {0, 1, 0, "Data size (xxxx00xx) indicates 4 bytes of data passed"},
               {0, 1, 0, "Expedited transfer (xxxxxx1x)"},
               {0, 1, 0, "Message includes size information (xxxxxxx1)"}},
              objectLine("0x6000.0x00", "0x6000", "0x00"),
              {{4, 4, 0, "Object data value: 0x04030201"}}}},
            {"expedited download of 3 bytes, subindex named by default",
             dataFrame(0x605, {0x27, 0x00, 0x60, 0x02, 0x01, 0x02, 0x03, 0x04}),
             "SDO->5: set object 0x6000.0x02 to 0x030201",
             0,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x27 (00100111)"},
               {0, 1, 0, "Command Code: 1 (001xxxxx), Initiate Download"},
               {0, 1, 0, "Data size (xxxx01xx) indicates 3 bytes of data passed"},
               {0, 1, 0, "Expedited transfer (xxxxxx1x)"},
               {0, 1, 0, "Message includes size information (xxxxxxx1)"}},
              objectLine("0x6000.0x02", "0x6000", "0x02"),
              {{4, 3, 0, "Object data value: 0x030201"}}}},
            {"expedited download, size not indicated",
             dataFrame(0x605, {0x22, 0x40, 0x60, 0x00, 0x0F, 0x00, 0x00, 0x00}),
             "SDO->5: set Control word to 0x0000000f",
             0,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x22 (00100010)"},
               {0, 1, 0, "Command Code: 1 (001xxxxx), Initiate Download"},
               {0, 1, 0, "Expedited transfer (xxxxxx1x)"},
               {0, 1, 0, "Message does not include size information (xxxxxxx0)"}},
              objectLine("0x6040.0x00", "0x6040", "0x00"),
              {{4, 4, 0, "Object value (size unknown): 0x0000000f"}}}},
            {"segmented download announcing 10 bytes, size field set wrongly",
             dataFrame(0x605, {0x25, 0x00, 0x60, 0x00, 0x0A, 0x00, 0x00, 0x00}),
             "SDO->5: start set to object 0x6000",
             W,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x25 (00100101)"},
               {0, 1, 0, "Command Code: 1 (001xxxxx), Initiate Download"},
               {0, 1, 1, "Data size field (xxxx01xx) should be zero (not expidited with size)"},
               {0, 1, 0, "Normal (non-exedited) transfer (xxxxxx0x)"},
               {0, 1, 0, "Message includes size information (xxxxxxx1)"}},
              objectLine("0x6000.0x00", "0x6000", "0x00"),
              {{4, 4, 0, "Object size to download: 10 bytes"}}}},
            {"segmented upload response announcing FF FF FF FF bytes",
             dataFrame(0x585, {0x41, 0x08, 0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}),
             "SDO<-5: start get data response",
             0,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0x41 (01000001)"},
               {0, 1, 0, "Command Code: 2 (010xxxxx), Initiate Upload Response"},
               {0, 1, 0, "Normal (non-exedited) transfer (xxxxxx0x)"},
               {0, 1, 0, "Message includes size information (xxxxxxx1)"}},
              objectLine("0x1008.0x00", "0x1008", "0x00"),
              {{4, 4, 0, "Object size to download: -1 bytes"}}}},
            {"segmented download without size but with size bytes, reserved bit set",
             dataFrame(0x605, {0x30, 0x00, 0x60, 0x00, 0x01, 0x00, 0x00, 0x00}),
             "SDO->5: start set to object 0x6000",
             W,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x30 (00110000)"},
               {0, 1, 0, "Command Code: 1 (001xxxxx), Initiate Download"},
               {0, 1, 1, "Reserved bits (xxx1xxxx) should not be set"},
               {0, 1, 0, "Normal (non-exedited) transfer (xxxxxx0x)"},
               {0, 1, 0, "Message does not include size information (xxxxxxx0)"}},
              objectLine("0x6000.0x00", "0x6000", "0x00"),
              {{4, 4, 1, "Reserved bytes should contain zeros"}}}},
            {"initiate download response with reserved bits and bytes",
             dataFrame(0x585, {0x61, 0x00, 0x60, 0x01, 0x00, 0x00, 0x09, 0x00}),
             "SDO<-5: OK",
             W,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0x61 (01100001)"},
               {0, 1, 0, "Command Code: 3 (011xxxxx), Initiate Download Response"},
               {0, 1, 1, "Reserved bits (xxx00001) should not be set"}},
              objectLine("0x6000.0x01", "0x6000", "0x01"),
              {{4, 4, 1, "Reserved bytes, should be zero"}}}},
        });
}

// Segment frames carry no object line: bytes 1-7 are data or reserved. Codes depend on direction.
// Code 0 is Download Segment from the client and Upload Segment Response from the server. Code 1
// from the server is Download Segment Response, and code 3 from the client is Upload Segment.
TEST(SdoDecoding, SegmentsAbortsAndInvalidFrames) {
    // In a segment, bit 4 is the toggle, bits 3-1 hold n and bit 0 marks the last segment; length
    // is 7 - n. So 0x0B = 000|0|101|1 carries two bytes (fragment 1,2) and ends the download. 0x10
    // has n = 0, printed as not specified, and carries all seven. A segment response such as 0x22
    // warns because bits 3-0 are not clear.
    CANopenParser parser;
    // Each abort case warns through its own command-code fragment. The abort code is bytes 4-7
    // little endian (11 00 09 06 gives 0x06090011) and gets parenthesised text only when known, so
    // 0x12345678 prints bare. Code 7 (0xE5 = 111|00101) is an error and decoding stops after the
    // control line. An empty frame, a length field of 16 and a remote frame each get a single
    // error fragment.
    checkSdoCases(
        parser,
        {
            {"last download segment of 2 bytes",
             dataFrame(0x605, {0x0B, 0x41, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00}),
             "SDO->5: download data",
             0,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x0b (00001011)"},
               {0, 1, 0, "Command Code: 0 (000xxxxx), Download Segment"},
               {0, 1, 0, "Toggle bit (xxx0xxxx)"},
               {0, 1, 0, "Data size (xxxx101x) indicates 2 bytes of data passed"},
               {0, 1, 0, "This is the last segment of this download (xxxxxxx1)"}},
              {{1, 2, 0, "Message data"}}}},
            {"upload segment of 7 bytes",
             dataFrame(0x585, {0x10, 1, 2, 3, 4, 5, 6, 7}),
             "SDO<-5: upload data",
             0,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0x10 (00010000)"},
               {0, 1, 0, "Command Code: 0 (000xxxxx), Upload Segment Response"},
               {0, 1, 0, "Toggle bit (xxx1xxxx)"},
               {0, 1, 0, "Data size (xxxx000x) not specified"},
               {0, 1, 0, "More data segments still to come (xxxxxxx0)"}},
              {{1, 7, 0, "Message data"}}}},
            {"upload segment request",
             dataFrame(0x605, {0x70, 0, 0, 0, 0, 0, 0, 0}),
             "SDO->5: get more data",
             0,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x70 (01110000)"},
               {0, 1, 0, "Command Code: 3 (011xxxxx), Upload Segment"},
               {0, 1, 0, "Toggle bit (xxx1xxxx)"}},
              {{1, 7, 0, "Reserved"}}}},
            {"download segment response with reserved bits",
             dataFrame(0x585, {0x22, 0, 0, 0, 0, 0, 0, 0}),
             "SDO<-5: OK",
             W,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0x22 (00100010)"},
               {0, 1, 0, "Command Code: 1 (001xxxxx), Download Segment Response"},
               {0, 1, 0, "Toggle bit (xxx0xxxx)"},
               {0, 1, 1, "Reserved bits (xxxx0010) should not be set"}},
              {{1, 7, 0, "Reserved"}}}},
            {"abort from the client, known code",
             dataFrame(0x605, {0x80, 0x00, 0x10, 0x00, 0x11, 0x00, 0x09, 0x06}),
             "SDO->5: SDO abort Device Type reason: 0x06090011 (Sub-index does not exist)",
             W,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0x80 (10000000)"},
               {0, 1, 1, "Command Code: 4 (100xxxxx), Abort transfer"}},
              objectLine("0x1000.0x00", "0x1000", "0x00"),
              {{4, 4, 0, "Abort code: 0x06090011 (Sub-index does not exist)"}}}},
            {"abort from the server, unknown code, reserved bits",
             dataFrame(0x585, {0x81, 0x18, 0x10, 0x01, 0x78, 0x56, 0x34, 0x12}),
             "SDO<-5: SDO abort Vendor ID reason: 0x12345678",
             W,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0x81 (10000001)"},
               {0, 1, 1, "Command Code: 4 (100xxxxx), Abort transfer"},
               {0, 1, 1, "Reserved bits (xxx00001) should not be set"}},
              objectLine("0x1018.0x01", "0x1018", "0x01"),
              {{4, 4, 0, "Abort code: 0x12345678"}}}},
            {"abort, object does not exist",
             dataFrame(0x585, {0x80, 0x00, 0x20, 0x00, 0x00, 0x00, 0x02, 0x06}),
             "SDO<-5: SDO abort Serial command handler reason: 0x06020000 (Object does not exist "
             "in the object dictionary)",
             W,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0x80 (10000000)"},
               {0, 1, 1, "Command Code: 4 (100xxxxx), Abort transfer"}},
              objectLine("0x2000.0x00", "0x2000", "0x00"),
              {{4, 4, 0,
                "Abort code: 0x06020000 (Object does not exist in the object dictionary)"}}}},
            {"command specifier 7",
             dataFrame(0x585, {0xE5, 0, 0, 0, 0, 0, 0, 0}),
             "SDO<-5: Invalid SDO transfer type",
             E,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0xe5 (11100101)"},
               {0, 1, 2, "Command Code: 7 (111xxxxx) is not a valid SDO command code"}}}},
            {"no data",
             dataFrame(0x605, {}),
             "SDO with no data!",
             E,
             {{kTo}, {{0, 0, 2, "Invalid SDO message.  No data passed"}}}},
            {"length field of 16",
             frameWithLengthField(0x605, 16, {0x40, 0, 0x10}),
             "SDO with no data!",
             E,
             {{kTo}, {{0, 0, 2, "Invalid SDO message.  No data passed"}}}},
            {"remote request",
             remoteFrame(0x605),
             "SDO message ID on remote request?",
             E,
             {{kTo},
              {{0, 1, 2, "This is a remote request which doesn't make sense for SDO messages"}}}},
        });
}

// The first five-byte frame owes its W to the length warning alone; the second owes it to that
// plus the reserved-byte warning. In both, the reserved fragment keeps its 4,4 span.
TEST(SdoDecoding, ShortFramesCheckOnlyTheBytesTheyCarry) {
    CANopenParser parser;
    // Bytes past the length are not looked at, whatever a copy holds there;
    // the reserved fragment still covers the whole run.
    CanFrame fiveZero = dataFrame(0x585, {0x60, 0x00, 0x60, 0x00, 0x00});
    fiveZero.data[5] = fiveZero.data[6] = fiveZero.data[7] = 0xEE;
    // Byte 4 holds 0x04, inside the length, so it is read and the reserved fragment becomes a
    // warning.
    CanFrame fiveSet = dataFrame(0x585, {0x60, 0x00, 0x60, 0x00, 0x04});
    const std::vector<Frag> control = {
        {0, 1, 0, "SDO control byte: 0x60 (01100000)"},
        {0, 1, 0, "Command Code: 3 (011xxxxx), Initiate Download Response"}};
    // Zero length and third field 1: it concerns the frame as a whole and is listed between the
    // direction line and the control byte.
    const Frag shortLine{0, 0, 1, "Badly formed SDO message.  Should be 8 bytes long"};
    checkSdoCases(parser, {
                              {"five bytes, byte 4 clear",
                               fiveZero,
                               "SDO<-5: OK",
                               W,
                               {{kFrom},
                                {shortLine},
                                control,
                                objectLine("0x6000.0x00", "0x6000", "0x00"),
                                {{4, 4, 0, "Reserved"}}}},
                              {"five bytes, byte 4 set",
                               fiveSet,
                               "SDO<-5: OK",
                               W,
                               {{kFrom},
                                {shortLine},
                                control,
                                objectLine("0x6000.0x00", "0x6000", "0x00"),
                                {{4, 4, 1, "Reserved bytes, should be zero"}}}},
                          });
}

// Both frames address node 127 (0x67F - 0x600 and 0x5FF - 0x580). The summaries name object
// 0x1018.0x04 from that node.
TEST(SdoDecoding, ObjectNamesComeFromTheFramePortsNode) {
    CANopenParser parser;
    // The third argument, 200, is the port later passed to findNode. 0x40 is an upload request for
    // index 0x1018, sub-index 0x04.
    CanFrame f = dataFrame(0x67F, {0x40, 0x18, 0x10, 0x04, 0, 0, 0, 0}, 200);
    EXPECT_EQ(parser.summary(f).ToStdString(), "SDO->127: get Serial Number");
    // 0x43 = 010|0|00|1|1 is expedited with n = 0, so all four bytes 78 56 34 12 read little
    // endian as 0x12345678. This frame uses port 255.
    f = dataFrame(0x5FF, {0x43, 0x18, 0x10, 0x04, 0x78, 0x56, 0x34, 0x12}, 255);
    EXPECT_EQ(parser.summary(f).ToStdString(), "SDO<-127: Serial Number is 0x12345678");
    // With nothing stored, the summary calls alone are expected to leave node 127 of port 200
    // findable.
    EXPECT_NE(parser.findNode(200, 127), nullptr);
}

}  // namespace
