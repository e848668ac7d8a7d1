// Real recorded CANopen traffic through tracking and decoding: no decoder
// complaint in the error log, and the guarding links obey their rules on
// every trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/MessageStore.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/decoding/CANopenTestSupport.h"
#include "tests/decoding/TraceFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

namespace {

const std::string kTraces = testdata::realTraces();

// After the node bits are masked off, the function code must be 0x700 and the node nonzero. The
// mask keeps bit 0x20000000, so 0x20000705 masks to 0x20000700 and extended ids never count.
bool isGuarding(const CanFrame& f) {
    return (f.id & 0x3FFFFF80) == 0x700 && (f.id & 0x7F) != 0;
}
bool isSdo(const CanFrame& f) {
    const uint32_t fc = f.id & 0x3FFFFF80;
    return (fc == 0x580 || fc == 0x600) && (f.id & 0x7F) != 0;
}
// Node ids are below 128, so the key is unique per port and node. For example, port 2 node 10
// gives 266.
int nodeKey(const CanFrame& f) {
    return f.port * 128 + static_cast<int>(f.id & 0x7F);
}

// A trace stored with CANopen tracking, as a reader thread stores it.
struct LoadedTrace {
    // The store is sized to the trace. The parser is attached as tracker only while adding, so
    // links are made at store time, and every add must return Stored.
    void load(const std::string& path) {
        const std::vector<CanFrame> frames = readTraceFile(path);
        ASSERT_FALSE(frames.empty()) << path;
        store = std::make_unique<MessageStore>(static_cast<int32_t>(frames.size()));
        parser = std::make_unique<CANopenParser>(store.get());
        store->setTracker(parser.get());
        for (const CanFrame& f : frames) ASSERT_EQ(store->add(f), MessageStore::AddResult::Stored);
        store->setTracker(nullptr);
    }
    CanFrame at(int32_t index) {
        CanFrame f;
        EXPECT_TRUE(store->get(index, f)) << index;
        return f;
    }
    // Converts the parser's wxArrayInt of related indices for comparison.
    std::vector<int> related(int32_t index) {
        wxArrayInt out;
        parser->relatedMessages(index, out);
        return std::vector<int>(out.begin(), out.end());
    }

    std::unique_ptr<MessageStore> store;
    std::unique_ptr<CANopenParser> parser;
};

class RealTrace : public ::testing::TestWithParam<const char*>, protected LoadedTrace {};

// For each stored frame, the summary and detail passes must give equal flags. Frames that are
// neither guarding nor SDO must stay unlinked. Guarding frames must obey the prev chain, the start
// rule and group contiguity. Afterwards the log must hold no message.
TEST_P(RealTrace, DecodesAndLinksGuardingGroupsSoundly) {
    SKIP_WITHOUT_TESTDATA();
    LogCapture log;
    load(kTraces + GetParam());
    int32_t first = 0, last = -1;
    store->getRange(&first, &last);
    std::map<int, int32_t> lastGuard;  // per port and node
    int guarding = 0, groups = 0;
    for (int32_t i = first; i <= last; ++i) {
        const CanFrame f = at(i);
        CanFrame row = f;
        const wxString summary = parser->summary(row);
        CanFrame detailRow = f;
        std::unique_ptr<ParsedMessage> msg(parser->parseDetail(detailRow));
        EXPECT_EQ(detailRow.flags, row.flags) << i;
        if (!isGuarding(f)) {
            if (!isSdo(f)) {  // SDO frames are linked by their own tracker
                EXPECT_EQ(f.prev, -1) << i;
                EXPECT_EQ(f.links, 0u) << i;
            }
            continue;
        }
        ++guarding;
        EXPECT_TRUE(summary.StartsWith(f.type() == FRAME_REMOTE ? "GUARD->" : "GUARD<-")) << i;
        // prev is the node's previous guarding frame, -1 for its first.
        const auto seen = lastGuard.find(nodeKey(f));
        // prev must be the previous guarding frame of the same port and node, or -1 for the first.
        EXPECT_EQ(f.prev, seen == lastGuard.end() ? -1 : seen->second) << i;
        lastGuard[nodeKey(f)] = i;

        const bool start = (f.links & LINK_GROUP_START) != 0;
        groups += start;
        if (f.prev == -1) {
            // A node's first guarding frame starts a group only if it is a request.
            EXPECT_EQ(start, f.type() == FRAME_REMOTE) << i;
        } else {
            const CanFrame p = at(f.prev);
            EXPECT_EQ(p.next, i) << i;
            EXPECT_EQ(nodeKey(p), nodeKey(f)) << i;
            // A later frame starts a group if it is a request or its predecessor was data.
            // Back-to-back data frames, as with heartbeats, therefore each start one.
            EXPECT_EQ(start, f.type() == FRAME_REMOTE || p.type() == FRAME_DATA) << i;
        }

        // The group: starts at a group start or at the node's first
        // guarding frame, rises, holds this frame, one node, mutual links.
        const std::vector<int> group = related(i);
        ASSERT_FALSE(group.empty()) << i;
        const CanFrame head = at(group.front());
        EXPECT_TRUE((head.links & LINK_GROUP_START) || head.prev == -1) << i;
        EXPECT_NE(std::find(group.begin(), group.end(), i), group.end()) << i;
        for (size_t k = 1; k < group.size(); ++k) {
            const CanFrame a = at(group[k - 1]), b = at(group[k]);
            EXPECT_EQ(a.next, group[k]) << i;
            EXPECT_EQ(b.prev, group[k - 1]) << i;
            EXPECT_EQ(nodeKey(b), nodeKey(f)) << i;
            EXPECT_EQ(b.links & LINK_GROUP_START, 0u) << i;
        }
    }
    // gtest evaluates the streamed message only on failure, so front() is read only when the log
    // is not empty.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    RecordProperty("guarding_frames", guarding);
    RecordProperty("guarding_groups", groups);
}

INSTANTIATE_TEST_SUITE_P(Traces, RealTrace,
                         ::testing::Values("real_pcan3_canopen_45k.log", "real_pcan1_canopen.log",
                                           "real_pcan2_canopen_guarding.log",
                                           "real_ixxat1_canopen.log",
                                           "real_canopendemo_sdo_block_interleaved.log",
                                           "real_issue486_sdo_garbage.log"));

// The first guarding frames of the guarding trace, linked by hand (index =
// line number - 1): node 1 sends heartbeats, node 10 is guarded, node 15
// sends heartbeats.
TEST(RealGuardingTrace, FirstFramesLinkAsWorkedOut) {
    // Node 1 sends only data. Frame 0 is first and data, so it is no start. Frame 28 follows data,
    // so it starts its own group {28}. Node 10 alternates: request 5 starts a group and reply 6
    // joins {5, 6}, then request 41 starts anew. Frame 0's group is just {0}, headed by a frame
    // whose prev is -1.
    SKIP_WITHOUT_TESTDATA();
    LoadedTrace t;
    t.load(kTraces + "real_pcan2_canopen_guarding.log");
    const struct {
        int32_t index, prev, next;
        bool start;
        std::vector<int> related;
        const char* summary;
    } rows[] = {
        {0, -1, 28, false, {0}, "GUARD<-1: node is Operational"},
        {5, -1, 6, true, {5, 6}, "GUARD->10: Node guarding request"},
        {6, 5, 41, false, {5, 6}, "GUARD<-10: node is Operational"},
        {23, -1, 64, false, {23}, "GUARD<-15: node is Operational"},
        {28, 0, 56, true, {28}, "GUARD<-1: node is Operational"},
        {41, 6, 42, true, {41, 42}, "GUARD->10: Node guarding request"},
        {42, 41, 77, false, {41, 42}, "GUARD<-10: node is Operational"},
        {149, 114, 151, true, {149, 151}, "GUARD->10: Node guarding request"},
        {151, 149, 189, false, {149, 151}, "GUARD<-10: node is Operational"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        CanFrame f = t.at(row.index);
        EXPECT_EQ(f.prev, row.prev);
        EXPECT_EQ(f.next, row.next);
        EXPECT_EQ((f.links & LINK_GROUP_START) != 0, row.start);
        EXPECT_EQ(t.related(row.index), row.related);
        EXPECT_EQ(t.parser->summary(f), row.summary);
    }
}

}  // namespace
