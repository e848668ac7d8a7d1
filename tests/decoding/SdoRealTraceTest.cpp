// SDO tracking and decoding over traffic recorded on real networks (and the
// project's example log): the invariants of the links and marks on every
// trace, and two traces checked frame by frame against expectations worked
// out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "capture/MessageStore.h"
#include "decoding/canopen/CANopenNode.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/support/LogFrames.h"
#include "tests/support/TestData.h"

namespace {

const std::string kTraces = testdata::realTraces();

constexpr uint32_t G = LINK_GROUP_START;
constexpr uint32_t U = LINK_BLOCK_UPLOAD;
constexpr uint32_t D = LINK_BLOCK_DOWNLOAD;
constexpr uint32_t X = LINK_OUT_OF_STEP;
constexpr uint32_t W = FLAG_WARNING;

bool isSdo(const CanFrame& f) {
    const uint32_t fc = f.id & 0x3FFFFF80;
    return (fc == 0x580 || fc == 0x600) && (f.id & 0x7F) != 0 && f.type() == FRAME_DATA;
}
bool isClient(const CanFrame& f) {
    return (f.id & 0x780) == 0x600;
}
int nodeKey(const CanFrame& f) {
    return f.port * 128 + static_cast<int>(f.id & 0x7F);
}

bool isInitiateRequest(const CanFrame& f) {
    if (!isClient(f)) return false;
    const uint8_t b = f.data[0];
    switch (b >> 5) {
        case 1:
        case 2:
            return true;
        case 5:
            return (b & 3) == 0;
        case 6:
            return (b & 1) == 0;
        default:
            return false;
    }
}

// The state that a frame's command needs, 0 when it needs none: the
// "expected" column of the transfer tables, and the checks of the block
// handlers.
int stateNeeded(const CanFrame& f, int stateBefore) {
    const uint8_t b = f.data[0];
    const bool client = isClient(f);
    if (b != 0x80 && ((client && stateBefore == 12) || (!client && stateBefore == 22)))
        return 0;  // a block segment
    static const int clientNeeds[8] = {3, 1, 1, 6, 0, -1, -1, 0};
    static const int serverNeeds[8] = {7, 4, 5, 2, 0, -1, 0, 0};
    const int need = (client ? clientNeeds : serverNeeds)[b >> 5];
    if (need >= 0) return need;
    if (client && (b >> 5) == 5) {
        static const int upload[4] = {1, 23, 22, 21};
        return upload[b & 3];
    }
    if (client) return (stateBefore == 13 || (b & 1)) ? 0 : 1;  // block download
    static const int download[4] = {10, 13, 12, 0};
    return download[b & 3];
}

// A trace stored through the CANopen decoder, with each SDO frame's
// tracker state before and after it was stored.
struct TrackedTrace {
    MessageStore store{1 << 16};
    CANopenParser parser{&store};
    std::vector<int> stateBefore, stateAfter;
    size_t maxCollected = 0;

    explicit TrackedTrace(const std::vector<CanFrame>& frames) {
        store.setTracker(&parser);
        for (const CanFrame& f : frames) {
            SdoTransfer* sdo = isSdo(f) ? &parser.findNode(f.port, f.id & 0x7F)->sdo : nullptr;
            stateBefore.push_back(sdo ? sdo->state : -1);
            EXPECT_EQ(store.add(f), MessageStore::AddResult::Stored);
            stateAfter.push_back(sdo ? sdo->state : -1);
            if (sdo && sdo->data.size() > maxCollected) maxCollected = sdo->data.size();
        }
    }
    ~TrackedTrace() { store.setTracker(nullptr); }
    CanFrame at(int32_t i) {
        CanFrame f;
        EXPECT_TRUE(store.get(i, f));
        return f;
    }
};

void checkInvariants(const std::string& path) {
    SCOPED_TRACE(path);
    const std::vector<CanFrame> frames = readLogFrames(path);
    ASSERT_FALSE(frames.empty());
    TrackedTrace t(frames);
    EXPECT_LE(t.maxCollected, 262u);

    std::map<int, int32_t> firstOfNode, lastOfNode;
    std::vector<int32_t> groupStart(frames.size(), -1);
    int sdoFrames = 0, outOfStep = 0, segments = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(frames.size()); ++i) {
        const CanFrame f = t.at(i);
        if (!isSdo(f)) {
            continue;
        }
        ++sdoFrames;
        SCOPED_TRACE("frame " + std::to_string(i));
        const int key = nodeKey(f);
        if (!firstOfNode.count(key)) firstOfNode[key] = i;

        // The node's one chain: prev is the node's previous SDO frame, and
        // the links are mutual.
        EXPECT_EQ(f.prev, lastOfNode.count(key) ? lastOfNode[key] : -1);
        if (f.prev != -1) {
            EXPECT_EQ(t.at(f.prev).next, i);
        }
        if (f.next != -1) {
            const CanFrame n = t.at(f.next);
            EXPECT_EQ(n.prev, i);
            EXPECT_EQ(nodeKey(n), key);
        }
        lastOfNode[key] = i;

        // Groups start at initiate requests, or at the node's first frame.
        if (f.links & G) {
            EXPECT_TRUE(isInitiateRequest(f));
        }
        groupStart[i] = (f.links & G) || f.prev == -1 ? i : groupStart[f.prev];
        const CanFrame start = t.at(groupStart[i]);
        EXPECT_TRUE((start.links & G) || groupStart[i] == firstOfNode[key]);

        // Marked out of step exactly when the command does not fit the state.
        const int before = t.stateBefore[i];
        const int need = Parser::signedLength(f) >= 1 ? stateNeeded(f, before) : 0;
        const bool misfit = before != 0 && need != 0 && before != need;
        EXPECT_EQ((f.links & X) != 0, misfit) << "state " << before;
        if (misfit) ++outOfStep;

        // Frames that tracking took as block segments decode as segments
        // (a last segment after the other side's frame reads as a command).
        CanFrame copy = f;
        const std::string summary = t.parser.summary(copy).ToStdString();
        const bool segment = (before == 12 && isClient(f)) || (before == 22 && !isClient(f));
        const bool lastAfterOtherSide =
            (f.data[0] & 0x80) && f.prev != -1 && t.at(f.prev).id != f.id;
        if (segment && f.data[0] != 0x80 && !lastAfterOtherSide) {
            EXPECT_NE(summary.find("data segment"), std::string::npos) << summary;
            ++segments;
        }
        if (summary.find("data segment") != std::string::npos) {
            EXPECT_TRUE(f.links & (U | D));
        }
    }
    // The walk over links gives the same groups.
    for (int32_t i = 0; i < static_cast<int32_t>(frames.size()); i += 37) {
        if (groupStart[i] < 0) continue;
        wxArrayInt related;
        t.parser.relatedMessages(i, related);
        ASSERT_FALSE(related.IsEmpty());
        EXPECT_EQ(related[0], groupStart[i]) << "frame " << i;
        EXPECT_NE(related.Index(i), wxNOT_FOUND);
    }
    EXPECT_GT(sdoFrames, 0);
    std::printf("%s: %d SDO frames, %d out of step, %d block segments\n", path.c_str(), sdoFrames,
                outOfStep, segments);
}

TEST(SdoRealTraces, InvariantsHoldOnEveryTrace) {
    SKIP_WITHOUT_TESTDATA();
    for (const char* name :
         {"real_pcan3_canopen_45k.log", "real_pcan1_canopen.log", "real_pcan2_canopen_guarding.log",
          "real_ixxat1_canopen.log", "real_canopendemo_sdo_block_interleaved.log",
          "real_issue486_sdo_garbage.log"})
        checkInvariants(kTraces + name);
}

TEST(SdoExampleLog, InvariantsHold) {
    checkInvariants(std::string(DRAVELO_SOURCE_DIR) + "/samples/canopen_example.log");
}

struct Expect {
    int state;           // the node's tracker state after the frame
    uint32_t links;      // link bits of the stored frame
    bool storedWarning;  // flag bit 10 of the stored frame
    std::string summary;
    uint32_t rowFlags;  // bits 10 and 11 after the list's decode
};

void checkFrameByFrame(const std::string& path, const std::vector<Expect>& expected,
                       const std::vector<int>& notSdo) {
    const std::vector<CanFrame> frames = readLogFrames(path);
    ASSERT_EQ(frames.size(), expected.size());
    TrackedTrace t(frames);
    for (int32_t i = 0; i < static_cast<int32_t>(frames.size()); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Expect& e = expected[i];
        CanFrame f = t.at(i);
        const bool sdo = std::find(notSdo.begin(), notSdo.end(), i) == notSdo.end();
        if (sdo) {
            EXPECT_EQ(t.stateAfter[i], e.state);
            EXPECT_EQ(f.links, e.links);
            EXPECT_EQ((f.flags & W) != 0, e.storedWarning);
        }
        EXPECT_EQ(t.parser.summary(f).ToStdString(), e.summary);
        EXPECT_EQ(f.flags & (FLAG_WARNING | FLAG_ERROR), e.rowFlags);
    }
}

Expect getMore(bool first = false) {
    return {7, first ? 0u : X, !first, "SDO->4: get more data", W};
}
Expect upSeg(int n, uint32_t flags = 0) {
    return {22, U, false, "SDO<-3: block upload data segment " + std::to_string(n), flags};
}
Expect downSeg(int n, uint32_t flags = 0) {
    return {12, D, false, "SDO->4: block download data segment " + std::to_string(n), flags};
}

TEST(SdoRealTraces, InterleavedBlockTransfersFrameByFrame) {
    SKIP_WITHOUT_TESTDATA();
    // Node 4 downloads by blocks (the client 0x604 sends the segments), node
    // 3 uploads by blocks (the server 0x583 sends them). The excerpt starts
    // in the middle of both, with segments lost. Node 4's first segments
    // (specifier 3) look like upload segment requests until its server's
    // acknowledgement puts the tracker into the sub-block state.
    // clang-format off
    const Expect ack4 = {12, D, false, "SDO<-4: download block response", 0};
    const Expect ack3 = {22, U, false, "SDO->3: Get next block", 0};
    checkFrameByFrame(kTraces + "real_canopendemo_sdo_block_interleaved.log",
                      {
                          getMore(true), getMore(), getMore(), getMore(),       // 0-3
                          ack3,                                                 // 4
                          getMore(), getMore(), getMore(), getMore(),           // 5-8
                          upSeg(1), getMore(), getMore(), upSeg(2), upSeg(3),   // 9-13
                          getMore(), upSeg(4), getMore(), upSeg(5), getMore(),  // 14-18
                          upSeg(6), getMore(), upSeg(8, W), getMore(),          // 19-22
                          upSeg(9), upSeg(10),                                  // 23-24
                          {12, D | X, true, "SDO<-4: download block response", W},  // 25
                          upSeg(11), upSeg(12), upSeg(13),                      // 26-28
                          downSeg(1), downSeg(2), upSeg(14), downSeg(3),        // 29-32
                          downSeg(121, W), downSeg(122), upSeg(107, W),         // 33-35
                          downSeg(123), downSeg(124), upSeg(108), downSeg(125), // 36-39
                          upSeg(109), downSeg(127, W), upSeg(110), upSeg(111),  // 40-43
                          upSeg(112), upSeg(113), ack4, upSeg(114), upSeg(115), // 44-48
                          downSeg(1), downSeg(2), upSeg(116), downSeg(3),       // 49-52
                          upSeg(117), upSeg(118), upSeg(119), upSeg(120),       // 53-56
                          downSeg(4), upSeg(121), downSeg(5), downSeg(6),       // 57-60
                          upSeg(122), upSeg(123), upSeg(124), downSeg(7),       // 61-64
                          upSeg(125), downSeg(8), downSeg(9), upSeg(126),       // 65-68
                          downSeg(10), upSeg(127), downSeg(11), downSeg(12),    // 69-72
                          downSeg(13), downSeg(14), downSeg(15), downSeg(16),   // 73-76
                          downSeg(17), downSeg(18), ack3, downSeg(19),          // 77-80
                          downSeg(20), downSeg(21), upSeg(1), upSeg(2),         // 81-84
                      },
                      {});
    // clang-format on
}

TEST(SdoRealTraces, InterleavedTrackersEndWithTheirSequenceErrors) {
    SKIP_WITHOUT_TESTDATA();
    TrackedTrace t(readLogFrames(kTraces + "real_canopendemo_sdo_block_interleaved.log"));
    SdoTransfer& down = t.parser.findNode(0, 4)->sdo;
    SdoTransfer& up = t.parser.findNode(0, 3)->sdo;
    // Node 4: 3 segments in sequence before its second acknowledgement, 21
    // after it; node 3: 6 before its acknowledgement, 2 after.
    EXPECT_EQ(down.data.size(), 24u * 7);
    EXPECT_EQ(up.data.size(), 8u * 7);
    EXPECT_NE(down.flags & SdoTransfer::kSequenceError, 0u);
    EXPECT_NE(up.flags & SdoTransfer::kSequenceError, 0u);
    EXPECT_EQ(down.segCount, 21);
    EXPECT_EQ(up.segCount, 2);
    EXPECT_TRUE(t.parser.findNode(0, 4)->objectKeys().empty());
}

TEST(SdoRealTraces, GarbageAnswersFrameByFrame) {
    SKIP_WITHOUT_TESTDATA();
    // A segmented download to node 3 whose server answers with garbage:
    // frames of specifier 0 and 1 that fit no state, then aborts from both
    // sides. Frames 21 and 22 are an emergency and a heartbeat.
    // clang-format off
    const Expect up = {6, X, true, "SDO<-3: upload data", W};
    checkFrameByFrame(
        kTraces + "real_issue486_sdo_garbage.log",
        {
            {2, G, false, "SDO->3: start set to object 0x7000.0x01", 0},  // 0
            {3, 0, false, "SDO<-3: OK", 0},                                // 1
            {4, 0, false, "SDO->3: download data", 0},                     // 2
            {3, 0, false, "SDO<-3: OK", W},                                // 3
            up, up, up, up, up, up,                                        // 4-9
            {4, X, true, "SDO->3: download data", W},                      // 10
            {3, 0, false, "SDO<-3: OK", 0},                                // 11
            {3, X, true, "SDO<-3: OK", W},                                 // 12
            up, up, up, up, up, up, up, up,                                // 13-20
            {0, 0, false, "EMCY.3: Error cleared", 0},                     // 21
            {0, 0, false, "GUARD<-3: node is Operational", 0},             // 22
            {1, 0, false, "SDO->3: SDO abort object 0x0000 reason: 0x05040000 (SDO protocol timed out)",
             W},                                                           // 23
            {4, X, true, "SDO->3: download data", W},                      // 24
            {4, X, true, "SDO->3: download data", W},                      // 25
            {1, 0, false,
             "SDO<-3: SDO abort object 0x7000.0x01 reason: 0x05040001 (Client/server command "
             "specifier not valid or unknown)",
             W},  // 26
        },
        {21, 22});
    // clang-format on

    TrackedTrace t(readLogFrames(kTraces + "real_issue486_sdo_garbage.log"));
    EXPECT_EQ(t.parser.findNode(0, 3)->sdo.data.size(), 112u);
    EXPECT_TRUE(t.parser.findNode(0, 3)->objectKeys().empty());
    // One transfer from the initiate to the last abort.
    wxArrayInt related;
    t.parser.relatedMessages(12, related);
    std::vector<int> got(related.begin(), related.end());
    std::vector<int> want;
    for (int i = 0; i <= 26; ++i)
        if (i != 21 && i != 22) want.push_back(i);
    EXPECT_EQ(got, want);
}

}  // namespace
