// Decoding of SDO block transfers as conversations: the frames are stored
// (so that tracking marks them and links them), then each stored frame is
// decoded; expected texts worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/decoding/SdoDecodeCheck.h"
#include "tests/decoding/SdoHarness.h"

using namespace canopen_test;

namespace {

// W and E are the flag bits that decoding adds to a frame's flags. The steps below expect W where
// decoding only warns, E where it finds an error, and W | E where it finds both.
constexpr uint32_t W = FLAG_WARNING;
constexpr uint32_t E = FLAG_ERROR;
// Every SDO frame's detail opens with one of these two lines, depending on the direction. It
// stands before the data bytes, at -1. Its third number is 0. In the cases below that number is 1
// on warning lines and 2 on error lines.
const Frag kTo{-1, 1, 0, "SDO message to node 5"};
const Frag kFrom{-1, 1, 0, "SDO message from node 5"};

// One frame of a conversation. dir is 'C' for the client frames, which decode as "SDO->5", and 'S'
// for the server frames, which decode as "SDO<-5". bytes are the eight data bytes. summary and
// detail are the expected texts. flagsAdded holds the bits that decoding must add on top of the
// stored flags.
struct Step {
    char dir;
    std::array<uint8_t, 8> bytes;
    std::string summary;
    uint32_t flagsAdded;
    Lines detail;
};

// Stores every step before decoding any of them, so tracking has marked and linked the whole
// conversation first. Decoding a segment depends on that marking and on the frame stored before
// it. Decoding inside the first loop would show each frame without the frames that follow it.
void runDecodeConversation(const std::vector<Step>& steps) {
    SdoHarness h;
    std::vector<int32_t> at;
    // at[i] is the store index that add returned for step i, kept so the frame can be fetched back
    // as tracking left it.
    for (const Step& s : steps) at.push_back(h.add(s.dir, s.bytes));
    for (size_t i = 0; i < steps.size(); ++i) {
        // Labels each failure with the step's position, because the cases carry no name of their
        // own (the name passed below is "").
        SCOPED_TRACE("frame " + std::to_string(i));
        const Step& s = steps[i];
        checkSdoDecode(h.parser(), {"", h.stored(at[i]), s.summary, s.flagsAdded, s.detail});
    }
}

// The three detail lines of an object reference. The identifier spans bytes 1 to 3, the index
// bytes 1 and 2, and the sub-index byte 3. For example, bytes 0x00, 0x20, 0x00 give index "0x2000"
// and sub-index "0x00".
std::vector<Frag> objectLine(const std::string& id, const std::string& index,
                             const std::string& sub) {
    return {{1, 3, 0, "CANopen object identifier " + id},
            {1, 2, 0, "Object Index: " + index},
            {3, 1, 0, "Object sub-index: " + sub}};
}

// The three lines that open a data segment's detail: the control byte with its bits, the more/last
// line for bit 7, and the segment number from the low 7 bits. For example, 0x82 gives "10000010",
// the last-segment line, and number 2 shown as "x0000010".
std::vector<Frag> segmentLine(uint8_t b, const std::string& bits, const std::string& last, int seq,
                              const std::string& seqBits) {
    // The fixed text plus an eight-character bit string fits well within 64 bytes. snprintf would
    // cut a longer bits argument rather than overrun the buffer.
    char control[64];
    snprintf(control, sizeof control, "Data block control byte: 0x%02x (%s)", b, bits.c_str());
    return {{0, 1, 0, control},
            {0, 1, 0, last},
            {0, 1, 0, "Segment number " + std::to_string(seq) + " (" + seqBits + ")"}};
}

// The line for a segment whose bit 7 is clear.
const Frag kMore{0, 1, 0, "More segments still to come (0xxxxxxx)"};
// A segment's bytes 1 to 7 shown as a single data line.
const std::vector<Frag> kData{{1, 7, 0, "Message data"}};

// A whole download of 10 bytes (size byte 0x0A) with a block size of 127. The bytes go as segment
// 1 with 7 bytes and segment 2 with 3 bytes, after which the server confirms sequence 2. In the
// end request 0xD1, bits 2 to 4 read 100, which is 4: the last segment used 3 of its 7 bytes, so 4
// were empty. The CRC bytes 0x12, 0x34 read little-endian as 0x3412.
TEST(SdoBlockDecoding, BlockDownload) {
    runDecodeConversation({
        {'C',
         {0xC6, 0x00, 0x20, 0x00, 0x0A, 0x00, 0x00, 0x00},
         "SDO->5: Start block download of Serial command handler",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xc6 (11000110)"},
           {0, 1, 0, "Command Code: 6 (110xxxxx), Block Download"},
           {0, 1, 0, "Client supports generation of CRC on data (xxxxx1xx)"},
           {0, 1, 0, "This message includes data size information (xxxxxx1x)"},
           {0, 1, 0, "Client sub-command 0 (xxxxxxx0) - Initiate block download request"}},
          objectLine("0x2000.0x00", "0x2000", "0x00"),
          {{4, 4, 0, "Message data size: 10 bytes"}}}},
        {'S',
         {0xA4, 0x00, 0x20, 0x00, 0x7F, 0x00, 0x00, 0x00},
         "SDO<-5: OK",
         0,
         {{kFrom},
          {{0, 1, 0, "SDO control byte: 0xa4 (10100100)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Download Response"},
           {0, 1, 0, "Server supports generation of CRC on data (xxxxx1xx)"},
           {0, 1, 0, "Server sub-command 0 (xxxxxx00) - Initiate block download response"}},
          objectLine("0x2000.0x00", "0x2000", "0x00"),
          {{4, 1, 0, "Block size: 127 segments"}},
          {{5, 3, 0, "Reserved"}}}},
        {'C',
         {0x01, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67},
         "SDO->5: block download data segment 1",
         0,
         {{kTo}, segmentLine(0x01, "00000001", kMore.text, 1, "x0000001"), kData}},
        {'C',
         {0x82, 0x68, 0x69, 0x6A, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: block download data segment 2",
         0,
         {{kTo},
          segmentLine(0x82, "10000010", "This is the last segment (1xxxxxxx)", 2, "x0000010"),
          kData}},
        {'S',
         {0xA2, 0x02, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO<-5: download block response",
         0,
         {{kFrom},
          {{0, 1, 0, "SDO control byte: 0xa2 (10100010)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Download Response"},
           {0, 1, 0, "Server sub-command 2 (xxxxxx10) - Block download response"}},
          {{1, 1, 0, "Last sequence number correctly received: 2"}},
          {{2, 1, 0, "Block size: 127 segments"}},
          {{3, 5, 0, "Reserved"}}}},
        {'C',
         {0xD1, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: block download finished",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xd1 (11010001)"},
           {0, 1, 0, "Command Code: 6 (110xxxxx), Block Download"},
           {0, 1, 0, "Last 4 (xxx100xx) bytes of previous data message did not contain data"},
           {0, 1, 0, "Client sub-command 1 (xxxxxxx1) - End block upload request"}},
          {{1, 2, 0, "Message data CRC 0x3412"}},
          {{3, 5, 0, "Reserved"}}}},
        {'S',
         {0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO<-5: OK, download finished",
         0,
         {{kFrom},
          {{0, 1, 0, "SDO control byte: 0xa1 (10100001)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Download Response"},
           {0, 1, 0, "Server sub-command 1 (xxxxxx01) - End Block download response"}},
          {{1, 7, 0, "Reserved"}}}},
    });
}

// An upload that goes wrong on purpose. The server's segment 3 follows segment 1, which adds W.
// Next, the client asks for a block of 0x80 (128) segments, which adds E. Then a server frame 0x81
// decodes as an end response; its CRC is 0x6969... read from bytes 0x68, 0x69 as 0x6968, and byte
// 3 (0x6A) is not zero, which adds W. A later get-next-block with a block size of 0 adds no flag.
TEST(SdoBlockDecoding, BlockUpload) {
    runDecodeConversation({
        {'C',
         {0xA0, 0x08, 0x10, 0x00, 0x7F, 0x00, 0x00, 0x00},
         "SDO->5: Start block upload of Manufacturer Device Name",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xa0 (10100000)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Upload"},
           {0, 1, 0, "Client does not support generation of CRC on data (xxxxx0xx)"},
           {0, 1, 0, "Client sub-command 0 (xxxxxx00) - Initiate block upload request"}},
          objectLine("0x1008.0x00", "0x1008", "0x00"),
          {{4, 1, 0, "Block size: 127 segments"}},
          {{5, 1, 0, "Protocol switch (i.e. change to normal upload) not allowed"}},
          {{6, 2, 0, "Reserved"}}}},
        {'S',
         {0xC6, 0x08, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00},
         "SDO<-5: OK",
         0,
         {{kFrom},
          {{0, 1, 0, "SDO control byte: 0xc6 (11000110)"},
           {0, 1, 0, "Command Code: 6 (110xxxxx), Block Upload Response"},
           {0, 1, 0, "Server supports generation of CRC on data (xxxxx1xx)"},
           {0, 1, 0, "This message includes data size information (xxxxxx1x)"},
           {0, 1, 0, "Server sub-command 0 (xxxxxxx0) - Initiate block upload response"}},
          objectLine("0x1008.0x00", "0x1008", "0x00"),
          {{4, 4, 0, "Message data size: 10 bytes"}}}},
        {'C',
         {0xA3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: Start upload",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xa3 (10100011)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Upload"},
           {0, 1, 0, "Client sub-command 3 (xxxxxx11) - Start block upload"}},
          {{1, 7, 0, "Reserved"}}}},
        {'S',
         {0x01, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67},
         "SDO<-5: block upload data segment 1",
         0,
         {{kFrom}, segmentLine(0x01, "00000001", kMore.text, 1, "x0000001"), kData}},
        // Segment 2 lost: 3 follows 1.
        {'S',
         {0x83, 0x68, 0x69, 0x6A, 0x00, 0x00, 0x00, 0x00},
         "SDO<-5: block upload data segment 3",
         W,
         {{kFrom},
          {{0, 1, 0, "Data block control byte: 0x83 (10000011)"},
           {0, 1, 0, "This is the last segment (1xxxxxxx)"},
           {0, 1, 1, "Segment number 3 (x0000011) isn't one greater then previous (1)"}},
          kData}},
        {'C',
         {0xA2, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: Get next block",
         E,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xa2 (10100010)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Upload"},
           {0, 1, 0, "Client sub-command 2 (xxxxxx10) - Get next block"}},
          {{1, 1, 0, "Last sequence number correctly received: 1"}},
          {{2, 1, 2, "Illegal block size: 128 segments"}},
          {{3, 5, 0, "Reserved"}}}},
        // A sub-block of one segment after the client's frame reads as the
        // server's end request (its byte 3 then counts as reserved).
        {'S',
         {0x81, 0x68, 0x69, 0x6A, 0x00, 0x00, 0x00, 0x00},
         "SDO<-5: block upload finished",
         W,
         {{kFrom},
          {{0, 1, 0, "SDO control byte: 0x81 (10000001)"},
           {0, 1, 0, "Last 0 (xxx000xx) bytes of previous data message did not contain data"},
           {0, 1, 0, "Server sub-command 1 (xxxxxx01) - End block upload response"}},
          {{1, 2, 0, "Message data CRC 0x6968"}},
          {{3, 5, 1, "Reserved bytes, should be zero"}}}},
        {'C',
         {0xA2, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: Get next block",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xa2 (10100010)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Upload"},
           {0, 1, 0, "Client sub-command 2 (xxxxxx10) - Get next block"}},
          {{1, 1, 0, "Last sequence number correctly received: 1"}},
          {{2, 1, 0, "Block size: 0 segments"}},
          {{3, 5, 0, "Reserved"}}}},
        {'S',
         {0xD1, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO<-5: block upload finished",
         0,
         {{kFrom},
          {{0, 1, 0, "SDO control byte: 0xd1 (11010001)"},
           {0, 1, 0, "Command Code: 6 (110xxxxx), Block Upload Response"},
           {0, 1, 0, "Last 4 (xxx100xx) bytes of previous data message did not contain data"},
           {0, 1, 0, "Server sub-command 1 (xxxxxx01) - End block upload response"}},
          {{1, 2, 0, "Message data CRC 0x3412"}},
          {{3, 5, 0, "Reserved"}}}},
        {'C',
         {0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: End block upload",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xa1 (10100001)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Upload"},
           {0, 1, 0, "Client sub-command 1 (xxxxxx01) - End block upload"}},
          {{1, 7, 0, "Reserved"}}}},
    });
}

// The download is one segment long (the server's block size byte is 1), so frame 0x81 is segment 1
// and the last segment. Its bytes 0x61, 0x62 then show as CRC 0x6261, and bytes 3 to 7 are zero,
// so no flag is added.
TEST(SdoBlockDecoding, OneSegmentSubBlockAfterTheServerReadsAsEndRequest) {
    // Tracking takes 0x81 as the only (and last) segment; decoding sees a
    // frame of the other side before it and reads the end request.
    runDecodeConversation({
        {'C',
         {0xC0, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: Start block download of Serial command handler",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0xc0 (11000000)"},
           {0, 1, 0, "Command Code: 6 (110xxxxx), Block Download"},
           {0, 1, 0, "Client does not support generation of CRC on data (xxxxx0xx)"},
           {0, 1, 0, "No size information included in message (xxxxxx0x)"},
           {0, 1, 0, "Client sub-command 0 (xxxxxxx0) - Initiate block download request"}},
          objectLine("0x2000.0x00", "0x2000", "0x00"),
          {{4, 4, 0, "Reserved"}}}},
        {'S',
         {0xA0, 0x00, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00},
         "SDO<-5: OK",
         0,
         {{kFrom},
          {{0, 1, 0, "SDO control byte: 0xa0 (10100000)"},
           {0, 1, 0, "Command Code: 5 (101xxxxx), Block Download Response"},
           {0, 1, 0, "Server does not support generation of CRC on data (xxxxx0xx)"},
           {0, 1, 0, "Server sub-command 0 (xxxxxx00) - Initiate block download response"}},
          objectLine("0x2000.0x00", "0x2000", "0x00"),
          {{4, 1, 0, "Block size: 1 segments"}},
          {{5, 3, 0, "Reserved"}}}},
        {'C',
         {0x81, 0x61, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00},
         "SDO->5: block download finished",
         0,
         {{kTo},
          {{0, 1, 0, "SDO control byte: 0x81 (10000001)"},
           {0, 1, 0, "Last 0 (xxx000xx) bytes of previous data message did not contain data"},
           {0, 1, 0, "Client sub-command 1 (xxxxxxx1) - End block upload request"}},
          {{1, 2, 0, "Message data CRC 0x6261"}},
          {{3, 5, 0, "Reserved"}}}},
    });
}

// A fresh parser decodes frames built by hand, so the store holds nothing at prev.
TEST(SdoBlockDecoding, SegmentNumbersWithoutAPreviousFrame) {
    // A marked segment whose previous frame the store no longer holds takes
    // any number from 1 to 127; 0 is one too few after 255.
    CANopenParser parser;
    // Sets the links and the prev index by hand, the way tracking would mark a block download
    // segment. 0x605 is the client to node 5 direction.
    auto segment = [](uint8_t b) {
        CanFrame f = dataFrame(0x605, {b, 1, 2, 3, 4, 5, 6, 7});
        f.links = LINK_BLOCK_DOWNLOAD;
        f.prev = 12345;
        return f;
    };
    // 0x7F is the highest number that seven bits allow. 0x00 is flagged because, with no previous
    // frame, it is compared against 255.
    checkSdoCases(
        parser,
        {
            {"number 1",
             segment(0x01),
             "SDO->5: block download data segment 1",
             0,
             {{kTo}, segmentLine(0x01, "00000001", kMore.text, 1, "x0000001"), kData}},
            {"number 127",
             segment(0x7F),
             "SDO->5: block download data segment 127",
             0,
             {{kTo}, segmentLine(0x7F, "01111111", kMore.text, 127, "x1111111"), kData}},
            {"number 0",
             segment(0x00),
             "SDO->5: block download data segment 0",
             W,
             {{kTo},
              {{0, 1, 0, "Data block control byte: 0x00 (00000000)"},
               kMore,
               {0, 1, 1, "Segment number 0 (x0000000) isn't one greater then previous (255)"}},
              kData}},
        });
}

// These frames carry no tracking marks, so each one decodes from its own bytes alone.
TEST(SdoBlockDecoding, UnmarkedBlockFramesAndServerSubCommand3) {
    CANopenParser parser;
    // 0xA3 has server sub-command 3, which is invalid, so the summary reads "badly formed" and E
    // is added. 0xB8 sets bits 3 and 4 (W) and asks for a block size of 0x80 = 128 (E). In 0xA4,
    // byte 5 is 0x20 = 32, the size limit for a protocol switch, and byte 7 is 0x01, a non-zero
    // reserved byte (W).
    checkSdoCases(
        parser,
        {
            {"server sub-command 3",
             dataFrame(0x585, {0xA3, 0, 0, 0, 0, 0, 0, 0}),
             "SDO<-5: badly formed block download response",
             E,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0xa3 (10100011)"},
               {0, 1, 0, "Command Code: 5 (101xxxxx), Block Download Response"},
               {0, 1, 0, "Invalid server sub-command 3 (xxxxxx11)"}}}},
            {"block download initiate response, illegal size, reserved bits",
             dataFrame(0x585, {0xB8, 0x00, 0x20, 0x00, 0x80, 0x00, 0x00, 0x00}),
             "SDO<-5: OK",
             W | E,
             {{kFrom},
              {{0, 1, 0, "SDO control byte: 0xb8 (10111000)"},
               {0, 1, 0, "Command Code: 5 (101xxxxx), Block Download Response"},
               {0, 1, 1, "Reserved bits (xxx11xxx) should not be set"},
               {0, 1, 0, "Server does not support generation of CRC on data (xxxxx0xx)"},
               {0, 1, 0, "Server sub-command 0 (xxxxxx00) - Initiate block download response"}},
              objectLine("0x2000.0x00", "0x2000", "0x00"),
              {{4, 1, 2, "Illegal block size: 128 segments"}},
              {{5, 3, 0, "Reserved"}}}},
            {"block upload request allowing a protocol switch",
             dataFrame(0x605, {0xA4, 0x08, 0x10, 0x00, 0x10, 0x20, 0x00, 0x01}),
             "SDO->5: Start block upload of Manufacturer Device Name",
             W,
             {{kTo},
              {{0, 1, 0, "SDO control byte: 0xa4 (10100100)"},
               {0, 1, 0, "Command Code: 5 (101xxxxx), Block Upload"},
               {0, 1, 0, "Client supports generation of CRC on data (xxxxx1xx)"},
               {0, 1, 0, "Client sub-command 0 (xxxxxx00) - Initiate block upload request"}},
              objectLine("0x1008.0x00", "0x1008", "0x00"),
              {{4, 1, 0, "Block size: 16 segments"}},
              {{5, 1, 0, "Protocol may be changed to normal upload if data size is <= 32 bytes"}},
              {{6, 2, 1, "Reserved bytes, should be zero"}}}},
        });
}

// After a complete download, the client's end request 0xC3 has bit 1 set. Here the summary alone
// adds neither flag, but a full parse adds W.
TEST(SdoBlockDecoding, EndRequestReservedBitShowsOnlyInTheDetail) {
    SdoHarness h;
    h.add('C', {0xC0, 0x00, 0x20, 0x00, 0, 0, 0, 0});
    h.add('S', {0xA0, 0x00, 0x20, 0x00, 0x7F, 0, 0, 0});
    h.add('C', {0x01, 1, 2, 3, 4, 5, 6, 7});
    h.add('C', {0x82, 1, 2, 3, 4, 5, 6, 7});
    h.add('S', {0xA2, 0x02, 0x7F, 0, 0, 0, 0, 0});
    // end is the store index of the end request, used to fetch two separate copies of it.
    const int32_t end = h.add('C', {0xC3, 0x00, 0x00, 0, 0, 0, 0, 0});
    // Each check works on its own copy from the store, so flags added by the summary call cannot
    // carry over into the detail check.
    CanFrame row = h.stored(end);
    EXPECT_EQ(h.parser().summary(row).ToStdString(), "SDO->5: block download finished");
    EXPECT_EQ(row.flags & (W | E), 0u);
    CanFrame detail = h.stored(end);
    // The parsed message is built over the same copy that parse then flags, as the detail view
    // does.
    ParsedMessage msg(detail);
    h.parser().parse(detail, &msg);
    // Only W is expected. The reserved bit is a warning, not an error.
    EXPECT_EQ(detail.flags & (W | E), W);
}

}  // namespace
