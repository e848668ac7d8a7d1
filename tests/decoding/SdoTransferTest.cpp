// SDO tracking as byte conversations: each row is one frame of node 5 (C:
// client 0x605, S: server 0x585) and what the tracker must show after it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/decoding/SdoHarness.h"

namespace {

// Short names for the link bits keep each row below on one line; rows combine them with |, and 0
// means the stored frame carries no link bit at all.
constexpr uint32_t G = LINK_GROUP_START;
constexpr uint32_t U = LINK_BLOCK_UPLOAD;
constexpr uint32_t D = LINK_BLOCK_DOWNLOAD;
constexpr uint32_t X = LINK_OUT_OF_STEP;

// One frame fed to the harness and the three things checked right after it; dir picks the sender,
// as in the file's header comment.
struct Row {
    char dir;
    std::array<uint8_t, 8> bytes;
    int state;       // tracker state after the frame
    uint32_t links;  // link bits of the stored frame
    bool warning;    // flag bit 10 of the stored frame
};

// A named case whose rows are fed in order to a fresh harness; collected and handed are compared
// only once every row is in.
struct Conversation {
    const char* name;
    std::vector<Row> rows;
    std::vector<uint8_t> collected;  // data after the last row
    std::vector<uint32_t> handed;    // objects (index << 16 | subindex) given data
};

// Returns n consecutive byte values starting at from, wrapping past 0xFF through the cast;
// seq(0x61, 10) is 0x61 to 0x6A, and n of 0 or less gives an empty vector.
std::vector<uint8_t> seq(uint8_t from, int n) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(from + i));
    return v;
}

// Each conversation gets its own SdoHarness, so no tracker state carries from one case to the next
// within a TEST. After every frame the tracker state, the stored frame's link bits and its warning
// flag are compared; after the last row come the collected bytes, the handed-over keys and the
// chain check. The two SCOPED_TRACE lines put the case name and frame index into any failure
// message.
void runConversation(const Conversation& c) {
    SCOPED_TRACE(c.name);
    SdoHarness h;
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const Row& r = c.rows[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        // add returns the store index of the new frame, and stored() reads it back, so links and
        // flags are checked as the store holds them rather than as they were sent.
        const int32_t at = h.add(r.dir, r.bytes);
        const CanFrame stored = h.stored(at);
        EXPECT_EQ(h.sdo().state, r.state);
        EXPECT_EQ(stored.links, r.links);
        EXPECT_EQ((stored.flags & FLAG_WARNING) != 0, r.warning);
    }
    EXPECT_EQ(h.sdo().data, c.collected);
    EXPECT_EQ(h.handedOverKeys(), c.handed);
    // Runs once per conversation, after all rows, so the chain is checked across every frame the
    // case added.
    h.expectMutualChain();
}

// Every case ends in tracker state 1, and only its first frame carries G. The handed key is built
// from bytes 1 and 2 (little endian index) shifted left 16, plus byte 3 as subindex: 00 60 01
// gives 0x60000001, 08 10 00 gives 0x10080000. The aborted download hands nothing over, yet the 7
// bytes of its one segment stay collected.
TEST(SdoTransfer, NormalTransfers) {
    // In both segmented cases the first segment carries 0x61 to 0x67 and the last one 0x68 to
    // 0x6A, 7 + 3 = 10 bytes.
    std::vector<uint8_t> ten = seq(0x61, 10);
    const Conversation cases[] = {
        {"expedited download with size: 1 byte",
         {{'C', {0x2F, 0x00, 0x60, 0x01, 0x05, 0x00, 0x00, 0x00}, 2, G, false},
          {'S', {0x60, 0x00, 0x60, 0x01, 0x00, 0x00, 0x00, 0x00}, 1, 0, false}},
         {0x05},
         {0x60000001}},
        {"expedited download without size: 4 bytes",
         {{'C', {0x22, 0x00, 0x60, 0x00, 0x11, 0x22, 0x33, 0x44}, 2, G, false},
          {'S', {0x60, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, 0, false}},
         {0x11, 0x22, 0x33, 0x44},
         {0x60000000}},
        {"segmented download of 10 bytes",
         {{'C', {0x21, 0x08, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00}, 2, G, false},
          {'S', {0x60, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 3, 0, false},
          {'C', {0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 4, 0, false},
          {'S', {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 3, 0, false},
          {'C', {0x19, 0x68, 0x69, 0x6A, 0x00, 0x00, 0x00, 0x00}, 4, 0, false},
          {'S', {0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, 0, false}},
         ten,
         {0x10080000}},
        {"expedited upload of 1 byte",
         {{'C', {0x40, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 5, G, false},
          {'S', {0x4F, 0x00, 0x10, 0x00, 0xAB, 0xCD, 0x00, 0x00}, 1, 0, false}},
         {0xAB},
         {0x10000000}},
        {"segmented upload of 10 bytes",
         {{'C', {0x40, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 5, G, false},
          {'S', {0x41, 0x08, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00}, 6, 0, false},
          {'C', {0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 7, 0, false},
          {'S', {0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 6, 0, false},
          {'C', {0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 7, 0, false},
          {'S', {0x19, 0x68, 0x69, 0x6A, 0x00, 0x00, 0x00, 0x00}, 1, 0, false}},
         ten,
         {0x10080000}},
        {"abort of a segmented download from the server",
         {{'C', {0x21, 0x08, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00}, 2, G, false},
          {'S', {0x60, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 3, 0, false},
          {'C', {0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 4, 0, false},
          {'S', {0x80, 0x00, 0x10, 0x08, 0x00, 0x00, 0x04, 0x05}, 1, 0, false}},
         seq(0x61, 7),
         {}},
    };
    // The checks are EXPECTs, so a failing case does not stop the later ones from running.
    for (const Conversation& c : cases) runConversation(c);
}

// Every stored frame of a block transfer carries D or U, and only the initiating one adds G. In
// the 17-byte case the server asks for 2 segments per sub-block: 7 + 7 bytes, an acknowledgement
// of 2 that keeps state 12, then the last segment 0x81 with 3 bytes, whose acknowledgement of 1
// moves to state 13. The end request and response then bring state 1 and hand over 0x20000002.
TEST(SdoTransfer, BlockTransfers) {
    const Conversation cases[] = {
        {"block download of 10 bytes in one sub-block",
         {{'C', {0xC6, 0x00, 0x20, 0x01, 0x0A, 0x00, 0x00, 0x00}, 10, G | D, false},
          {'S', {0xA4, 0x00, 0x20, 0x01, 0x7F, 0x00, 0x00, 0x00}, 12, D, false},
          {'C', {0x01, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 12, D, false},
          {'C', {0x82, 0x68, 0x69, 0x6A, 0x00, 0x00, 0x00, 0x00}, 12, D, false},
          {'S', {0xA2, 0x02, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00}, 13, D, false},
          {'C', {0xD1, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00}, 13, D, false},
          {'S', {0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, D, false}},
         seq(0x61, 10),
         {0x20000001}},
        {"block upload of 10 bytes in one sub-block",
         {{'C', {0xA0, 0x00, 0x20, 0x01, 0x7F, 0x00, 0x00, 0x00}, 20, G | U, false},
          {'S', {0xC6, 0x00, 0x20, 0x01, 0x0A, 0x00, 0x00, 0x00}, 21, U, false},
          {'C', {0xA3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 22, U, false},
          {'S', {0x01, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 22, U, false},
          {'S', {0x82, 0x68, 0x69, 0x6A, 0x00, 0x00, 0x00, 0x00}, 22, U, false},
          {'C', {0xA2, 0x02, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00}, 23, U, false},
          {'S', {0xD1, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00}, 23, U, false},
          {'C', {0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, U, false}},
         seq(0x61, 10),
         {0x20000001}},
        {"block download of 17 bytes in two sub-blocks of 2",
         {{'C', {0xC2, 0x00, 0x20, 0x02, 0x11, 0x00, 0x00, 0x00}, 10, G | D, false},
          {'S', {0xA4, 0x00, 0x20, 0x02, 0x02, 0x00, 0x00, 0x00}, 12, D, false},
          {'C', {0x01, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 12, D, false},
          {'C', {0x02, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E}, 12, D, false},
          {'S', {0xA2, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, 12, D, false},
          {'C', {0x81, 0x6F, 0x70, 0x71, 0x00, 0x00, 0x00, 0x00}, 12, D, false},
          {'S', {0xA2, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, 13, D, false},
          {'C', {0xD1, 0xAA, 0xBB, 0x00, 0x00, 0x00, 0x00, 0x00}, 13, D, false},
          {'S', {0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, D, false}},
         seq(0x61, 17),
         {0x20000002}},
    };
    for (const Conversation& c : cases) runConversation(c);
}

// A frame marked X also has the warning flag set, and the tracker still acts on it: the segment
// received while idle still adds its 7 bytes, and the initiate in the middle of an upload starts a
// new download that completes with 0x07. The upload segment response without a request still ends
// the upload and hands over 0x10080000. The C1 request while idle gets D, but neither X nor the
// warning.
TEST(SdoTransfer, OutOfStepFramesAreMarkedAndStillApplied) {
    const Conversation cases[] = {
        {"the very first frame is never out of step",
         {{'C', {0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 4, 0, false}},
         seq(0x61, 7),
         {}},
        {"download segment while idle",
         {{'S', {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, 0, false},
          {'C', {0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 4, X, true}},
         seq(0x61, 7),
         {}},
        {"initiate download while a segmented upload runs",
         {{'C', {0x40, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 5, G, false},
          {'S', {0x41, 0x08, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00}, 6, 0, false},
          {'C', {0x2F, 0x00, 0x60, 0x01, 0x07, 0x00, 0x00, 0x00}, 2, G | X, true},
          {'S', {0x60, 0x00, 0x60, 0x01, 0x00, 0x00, 0x00, 0x00}, 1, 0, false}},
         {0x07},
         {0x60000001}},
        {"aborts from both sides in any state are never out of step",
         {{'C', {0x40, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 5, G, false},
          {'C', {0x80, 0x08, 0x10, 0x00, 0x00, 0x00, 0x04, 0x05}, 1, 0, false},
          {'C', {0xA0, 0x00, 0x20, 0x01, 0x7F, 0x00, 0x00, 0x00}, 20, G | U, false},
          {'S', {0x80, 0x00, 0x20, 0x01, 0x00, 0x00, 0x04, 0x05}, 1, 0, false},
          {'S', {0x80, 0x00, 0x20, 0x01, 0x00, 0x00, 0x04, 0x05}, 1, 0, false}},
         {},
         {}},
        {"specifier 7 returns to idle",
         {{'C', {0x40, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 5, G, false},
          {'S', {0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, 0, false}},
         {},
         {}},
        {"upload segment response without a request",
         {{'C', {0x40, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 5, G, false},
          {'S', {0x41, 0x08, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00}, 6, 0, false},
          {'S', {0x01, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 1, X, true}},
         seq(0x61, 7),
         {0x10080000}},
        {"client block segment 0x80 inside a sub-block is an abort",
         {{'C', {0xC2, 0x00, 0x20, 0x02, 0x0E, 0x00, 0x00, 0x00}, 10, G | D, false},
          {'S', {0xA4, 0x00, 0x20, 0x02, 0x04, 0x00, 0x00, 0x00}, 12, D, false},
          {'C', {0x80, 0x00, 0x20, 0x02, 0x00, 0x00, 0x04, 0x05}, 1, 0, false}},
         {},
         {}},
        {"block download end response before the end",
         {{'C', {0xC2, 0x00, 0x20, 0x02, 0x0E, 0x00, 0x00, 0x00}, 10, G | D, false},
          {'S', {0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, D | X, true}},
         {},
         {0x00000000}},  // completes, for the object of no initiate response
        {"end block download request while idle",
         {{'S', {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, 0, false},
          {'C', {0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, D, false}},
         {},
         {}},
    };
    // The cases share one loop, but each one still gets its own harness inside runConversation.
    for (const Conversation& c : cases) runConversation(c);
}

// Steps through one block download frame by frame to watch segCount, lastSeq and the trimming of
// data; 0x7F asks for sub-blocks of up to 127 segments, so five segments stay inside one.
TEST(SdoTransfer, BlockAcknowledgement) {
    SdoHarness h;
    h.add('C', {0xC2, 0x00, 0x20, 0x02, 0x30, 0x00, 0x00, 0x00});
    h.add('S', {0xA4, 0x00, 0x20, 0x02, 0x7F, 0x00, 0x00, 0x00});
    for (uint8_t s = 1; s <= 5; ++s) h.add('C', {s, s, s, s, s, s, s, s});
    // After 5 in-order segments, segCount and lastSeq agree at 5, and data holds 5 × 7 = 35 bytes.
    EXPECT_EQ(h.sdo().segCount, 5);
    EXPECT_EQ(h.sdo().lastSeq, 5);
    EXPECT_EQ(h.sdo().data.size(), 35u);
    // Acknowledging 3 of 5: the last two segments go, to be sent again.
    h.add('S', {0xA2, 0x03, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00});
    // 35 − 2 × 7 = 21, and the last byte kept is 3, the value that filled all of segment 3.
    EXPECT_EQ(h.sdo().data.size(), 21u);
    EXPECT_EQ(h.sdo().data.back(), 3);
    EXPECT_EQ(h.sdo().segCount, 0);
    EXPECT_EQ(h.sdo().lastSeq, 0);
    // A shortened acknowledgement on its own is no sequence error, and it restarts both sub-block
    // counters at 0.
    EXPECT_EQ(h.sdo().flags & SdoTransfer::kSequenceError, 0u);

    // Segments 1, 2 and 4 acknowledged as 2: a sequence error, and the
    // completed transfer hands nothing over.
    for (uint8_t s : {1, 2, 4}) h.add('C', {s, 0, 0, 0, 0, 0, 0, 0});
    // After the gap, segCount stays at the 2 in-order segments, while lastSeq follows the 4 of the
    // last frame.
    EXPECT_EQ(h.sdo().segCount, 2);
    EXPECT_EQ(h.sdo().lastSeq, 4);
    h.add('S', {0xA2, 0x02, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Acknowledging 2 after segment 4 arrived sets kSequenceError.
    EXPECT_NE(h.sdo().flags & SdoTransfer::kSequenceError, 0u);
    // 0x85 is sequence 5 with bit 7 set, the last segment; its acknowledgement of 5 moves the
    // tracker to state 13.
    h.add('C', {0x85, 0, 0, 0, 0, 0, 0, 0});
    h.add('S', {0xA2, 0x05, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(h.sdo().state, 13);
    h.add('C', {0xC1, 0, 0, 0, 0, 0, 0, 0});
    h.add('S', {0xA1, 0, 0, 0, 0, 0, 0, 0});
    // The end request and response still bring the tracker to state 1, even with kSequenceError
    // set.
    EXPECT_EQ(h.sdo().state, 1);
    EXPECT_TRUE(h.handedOverKeys().empty());
}

// The announced size is 300 (0x2C 0x01 in bytes 4 and 5), but data stops growing once it has
// reached 256. A segment is appended whole only while data is below 256, so the data can go past
// 256 and end at 252 + 7.
TEST(SdoTransfer, CollectedDataStopsAt259Bytes) {
    SdoHarness h;
    h.add('C', {0x40, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00});
    h.add('S', {0x41, 0x08, 0x10, 0x00, 0x2C, 0x01, 0x00, 0x00});  // 300 bytes
    EXPECT_EQ(h.sdo().size, 300);
    // 43 request and response pairs, with the client alternating 0x60 and 0x70 and the server
    // echoing the toggle bit, so every pair is in step. The 0x03 of the last response marks it as
    // final with 6 data bytes, which makes 294 + 6 = 300.
    for (int s = 0; s < 43; ++s) {
        const uint8_t toggle = (s & 1) ? 0x10 : 0x00;
        const bool last = s == 42;  // 42 x 7 = 294, then 6 bytes
        h.add('C', {static_cast<uint8_t>(0x60 | toggle), 0, 0, 0, 0, 0, 0, 0});
        const uint8_t b = static_cast<uint8_t>(toggle | (last ? 0x03 : 0x00));
        h.add('S', {b, 1, 2, 3, 4, 5, 6, 7});
        // s == 35 is the 36th segment: 36 × 7 = 252.
        if (s == 35) {
            EXPECT_EQ(h.sdo().data.size(), 252u);
        }
        if (s == 36 || s == 37) {  // 252 < 256: the 37th is appended; the 38th is not
            EXPECT_EQ(h.sdo().data.size(), 259u);
        }
    }
    // The transfer still completes and hands its object over, although only 259 of the 300 bytes
    // were kept.
    EXPECT_EQ(h.sdo().data.size(), 259u);
    EXPECT_EQ(h.sdo().state, 1);
    EXPECT_EQ(h.handedOverKeys(), std::vector<uint32_t>{0x10080000});
}

// The third argument of add is the frame's length field.
TEST(SdoTransfer, ShortAndEmptyFrames) {
    SdoHarness h;
    // A 5-byte expedited download: marked, its bytes 5-7 cleared, tracked.
    const int32_t a = h.add('C', {0x2F, 0x00, 0x60, 0x01, 0x05, 0xAA, 0xBB, 0xCC}, 5);
    // Bytes 5 to 7 were sent as 0xAA 0xBB 0xCC, so the zeros show that the store cut the frame to
    // its length.
    CanFrame f = h.stored(a);
    EXPECT_NE(f.flags & FLAG_WARNING, 0u);
    EXPECT_EQ(f.data[5], 0);
    EXPECT_EQ(f.data[6], 0);
    EXPECT_EQ(f.data[7], 0);
    EXPECT_EQ(h.sdo().state, 2);
    EXPECT_EQ(h.sdo().data, std::vector<uint8_t>{0x05});
    // An empty frame is chained and marked, and changes nothing else.
    const int32_t b = h.add('S', {0x60, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, 0);
    f = h.stored(b);
    EXPECT_NE(f.flags & FLAG_WARNING, 0u);
    // Even the empty frame links back to the last frame of node 5.
    EXPECT_EQ(f.prev, a);
    EXPECT_EQ(f.data[0], 0);
    // The 0x60 of the empty frame is not read as the server's response, so the download stays
    // open.
    EXPECT_EQ(h.sdo().state, 2);
    // A length field of 20 reads as negative: marked, bytes kept, not tracked.
    const int32_t c = h.add('S', {0x60, 0x00, 0x60, 0x01, 0x00, 0x00, 0x00, 0x00}, 20);
    f = h.stored(c);
    EXPECT_NE(f.flags & FLAG_WARNING, 0u);
    EXPECT_EQ(f.data[0], 0x60);
    // The 0x60 response was not tracked, so the expedited download still waits in state 2.
    EXPECT_EQ(h.sdo().state, 2);
    h.expectMutualChain();
}

// Node 5's SDO frames link to one another past the frames of other identifiers stored between them
// (0x186, 0x606 and eight of 0x080); the first one's prev and the last one's next are -1.
TEST(SdoTransfer, ChainSkipsOtherFramesAndNodes) {
    SdoHarness h;
    int32_t idx[3];
    idx[0] = h.add('C', {0x40, 0x00, 0x10, 0x00, 0, 0, 0, 0});
    h.addOther(0x186);        // a PDO of node 6
    h.addOther(0x606, 0x40);  // an SDO request to node 6
    idx[1] = h.add('S', {0x43, 0x00, 0x10, 0x00, 1, 2, 3, 4});
    for (int i = 0; i < 8; ++i) h.addOther(0x080);
    idx[2] = h.add('C', {0x40, 0x00, 0x10, 0x00, 0, 0, 0, 0});
    EXPECT_EQ(h.stored(idx[0]).prev, -1);
    EXPECT_EQ(h.stored(idx[0]).next, idx[1]);
    EXPECT_EQ(h.stored(idx[1]).prev, idx[0]);
    EXPECT_EQ(h.stored(idx[1]).next, idx[2]);
    EXPECT_EQ(h.stored(idx[2]).prev, idx[1]);
    EXPECT_EQ(h.stored(idx[2]).next, -1);
}

// Expected sizes: 0x22 gives 0 without a size bit, 0x23 gives all 4 bytes, and 0x2F with n of 3
// gives 4 − 3 = 1. Bytes 4 to 7 read as a signed little-endian value, so FF FF FF FF gives −1.
// With block set, 0xC4 gives 0 and 0xC6 gives 300, although both carry 0x2C 0x01.
TEST(SdoTransfer, InitiateSize) {
    const struct {
        std::array<uint8_t, 8> bytes;
        bool block;
        int32_t size;
    } cases[] = {
        {{0x22, 0, 0, 0, 1, 2, 3, 4}, false, 0},               // no size bit
        {{0x23, 0, 0, 0, 1, 2, 3, 4}, false, 4},               // expedited, n 0
        {{0x2F, 0, 0, 0, 1, 2, 3, 4}, false, 1},               // expedited, n 3
        {{0x21, 0, 0, 0, 0x2C, 0x01, 0, 0}, false, 300},       // segmented
        {{0x21, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false, -1},  // as signed
        {{0xC4, 0, 0, 0, 0x2C, 0x01, 0, 0}, true, 0},          // block, no size bit
        {{0xC6, 0, 0, 0, 0x2C, 0x01, 0, 0}, true, 300},
    };
    for (const auto& c : cases) {
        CanFrame f;
        for (int i = 0; i < 8; ++i) f.data[i] = c.bytes[i];
        // The first byte, printed in hex, names the failing case.
        EXPECT_EQ(sdoInitiateSize(f, c.block), c.size) << std::hex << int(c.bytes[0]);
    }
}

// dropBytes removes bytes from the end (seq(1, 10) becomes seq(1, 7)), and dropping more than it
// holds just empties the data. reset empties data but keeps its capacity, clears lastSeq, segCount
// and every flag except kFinal, and leaves state, index, subindex and size as they were.
TEST(SdoTransfer, DropBytesAndReset) {
    SdoTransfer t(nullptr);
    t.data = seq(1, 10);
    t.dropBytes(3);
    EXPECT_EQ(t.data, seq(1, 7));
    t.dropBytes(7);
    EXPECT_TRUE(t.data.empty());
    t.data = seq(1, 3);
    t.dropBytes(9);
    EXPECT_TRUE(t.data.empty());

    t.data = seq(1, 40);
    t.state = 12;
    t.index = 0x2000;
    t.subindex = 3;
    t.size = 99;
    t.flags = SdoTransfer::kFinal | SdoTransfer::kSequenceError;
    t.lastSeq = 4;
    t.segCount = 2;
    // The capacity is taken before reset, so the check after it shows that reset keeps the
    // allocated buffer.
    const size_t room = t.data.capacity();
    t.reset();
    EXPECT_TRUE(t.data.empty());
    EXPECT_EQ(t.data.capacity(), room);
    EXPECT_EQ(t.flags, SdoTransfer::kFinal);
    EXPECT_EQ(t.lastSeq, 0);
    EXPECT_EQ(t.segCount, 0);
    EXPECT_EQ(t.state, 12);
    EXPECT_EQ(t.index, 0x2000);
    EXPECT_EQ(t.subindex, 3);
    EXPECT_EQ(t.size, 99);
}

// Clearing the store in the middle of a block download, after segment 1, puts the tracker back to
// state 0 with lastIndex −1 and every counter and flag at zero.
TEST(SdoTransfer, ClearingTheStoreRestartsTheTracker) {
    SdoHarness h;
    h.add('C', {0xC2, 0x00, 0x20, 0x02, 0x0E, 0x00, 0x00, 0x00});
    h.add('S', {0xA4, 0x00, 0x20, 0x02, 0x04, 0x00, 0x00, 0x00});
    h.add('C', {0x01, 1, 2, 3, 4, 5, 6, 7});
    h.clearStore();
    EXPECT_EQ(h.sdo().lastIndex, -1);
    EXPECT_EQ(h.sdo().state, 0);
    EXPECT_TRUE(h.sdo().data.empty());
    EXPECT_EQ(h.sdo().segCount, 0);
    EXPECT_EQ(h.sdo().lastSeq, 0);
    EXPECT_EQ(h.sdo().flags, 0u);
    // The first frame after the clear links to nothing before it, is not
    // taken as a block segment, and is not out of step.
    const int32_t a = h.add('C', {0x02, 0x00, 0x20, 0x02, 0x00, 0x00, 0x00, 0x00});
    const CanFrame f = h.stored(a);
    EXPECT_EQ(f.prev, -1);
    EXPECT_EQ(f.links, 0u);
    EXPECT_EQ(f.flags & FLAG_WARNING, 0u);
    // It ends in state 4, the same state a client segment with first byte 0x00 reaches in the
    // segmented download cases.
    EXPECT_EQ(h.sdo().state, 4);
}

}  // namespace
