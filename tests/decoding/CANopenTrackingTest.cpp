// Guarding links written as frames are stored, the walk over them, and what
// a clear of the store does to them.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/AppCore.h"
#include "capture/MessageStore.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/decoding/CANopenTestSupport.h"

using namespace canopen_test;

namespace {

class GuardingLinks : public ::testing::Test {
protected:
    explicit GuardingLinks(int32_t capacity = 1000) : store(capacity), parser(&store) {
        store.setTracker(&parser);
    }
    ~GuardingLinks() override { store.setTracker(nullptr); }

    CanFrame stored(int32_t index) {
        CanFrame f;
        EXPECT_TRUE(store.get(index, f)) << index;
        return f;
    }
    std::vector<int> related(int32_t index) {
        wxArrayInt out;
        out.Add(-99);  // anything there before is dropped
        parser.relatedMessages(index, out);
        return std::vector<int>(out.begin(), out.end());
    }

    MessageStore store;
    CANopenParser parser;
};

CanFrame errorFrameOn(uint32_t id) {
    CanFrame f = dataFrame(id, {0x10, 0x20});
    f.setType(FRAME_ERROR);
    return f;
}

TEST_F(GuardingLinks, LinksRequestsAndAnswersPerPortAndNode) {
    const struct {
        CanFrame frame;
        int32_t prev, next;
        uint32_t links;
        std::vector<int> related;
    } rows[] = {
        /* 0 */ {dataFrame(0x181, {1, 2}), -1, -1, 0, {0}},
        /* 1 */ {dataFrame(0x705, {0x00}), -1, 2, 0, {1}},  // first frame of node 5: no group bit
        /* 2 */ {remoteFrame(0x705), 1, 5, LINK_GROUP_START, {2, 5}},
        /* 3 */ {remoteFrame(0x706), -1, 6, LINK_GROUP_START, {3, 6}},
        /* 4 */ {remoteFrame(0x705, 1), -1, 7, LINK_GROUP_START, {4, 7}},  // port 1 is its own
        /* 5 */ {dataFrame(0x705, {0x05}), 2, 8, 0, {2, 5}},
        /* 6 */ {dataFrame(0x706, {0x85}), 3, -1, 0, {3, 6}},
        /* 7 */ {dataFrame(0x705, {0x05}, 1), 4, -1, 0, {4, 7}},
        /* 8 */ {dataFrame(0x705, {0x85}), 5, 10, LINK_GROUP_START, {8}},  // answer after answer
        /* 9 */ {dataFrame(0x080, {}), -1, -1, 0, {9}},
        /* 10 */ {dataFrame(0x705, {0x05}), 8, 11, LINK_GROUP_START, {10}},
        /* 11 */ {errorFrameOn(0x705), 10, 12, LINK_GROUP_START, {11}},
        /* 12 */ {remoteFrame(0x705), 11, 13, LINK_GROUP_START, {12, 13}},
        /* 13 */ {dataFrame(0x705, {0x85}), 12, -1, 0, {12, 13}},
        // Not guarding frames: node 0, an extended identifier.
        /* 14 */ {remoteFrame(0x700), -1, -1, 0, {14}},
        /* 15 */ {remoteFrame(0x20000705), -1, -1, 0, {15}},
    };
    for (const auto& row : rows) ASSERT_EQ(store.add(row.frame), MessageStore::AddResult::Stored);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(rows)); ++i) {
        SCOPED_TRACE(i);
        const CanFrame f = stored(i);
        EXPECT_EQ(f.prev, rows[i].prev);
        EXPECT_EQ(f.next, rows[i].next);
        EXPECT_EQ(f.links, rows[i].links);
        EXPECT_EQ(f.flags, rows[i].frame.flags);  // tracking writes no flag bits
        EXPECT_EQ(related(i), rows[i].related);
    }
    EXPECT_EQ(related(16), std::vector<int>{16});  // not stored
    EXPECT_EQ(related(-1), std::vector<int>{-1});
    EXPECT_EQ(parser.findNode(0, 5)->lastGuard, 13);
    EXPECT_EQ(parser.findNode(1, 5)->lastGuard, 7);
}

TEST_F(GuardingLinks, RequestAtTenAndItsAnswers) {
    for (int i = 0; i < 10; ++i) store.add(dataFrame(0x181, {1}));
    store.add(remoteFrame(0x705));
    store.add(dataFrame(0x705, {0x05}));
    store.add(dataFrame(0x705, {0x85}));
    store.add(dataFrame(0x281, {1}));
    EXPECT_EQ(stored(11).prev, 10);
    EXPECT_EQ(stored(10).next, 11);
    EXPECT_EQ(stored(10).links, LINK_GROUP_START);
    EXPECT_EQ(related(10), (std::vector<int>{10, 11}));
    EXPECT_EQ(related(11), (std::vector<int>{10, 11}));
    EXPECT_EQ(related(12), std::vector<int>{12});
}

class SmallRing : public GuardingLinks {
protected:
    SmallRing() : GuardingLinks(4) {}
};

TEST_F(SmallRing, LinksToOverwrittenFramesLeadNowhere) {
    store.add(remoteFrame(0x705));                                // 0, overwritten below
    store.add(dataFrame(0x705, {0x05}));                          // 1
    for (int i = 0; i < 3; ++i) store.add(dataFrame(0x181, {}));  // 2-4: ring holds 1-4
    EXPECT_EQ(related(1), std::vector<int>{1});                   // the start is gone
    EXPECT_EQ(related(0), std::vector<int>{0});

    for (int i = 0; i < 4; ++i) store.add(dataFrame(0x181, {}));  // 5-8: ring holds 5-8
    store.add(dataFrame(0x705, {0x05}));                          // 9: prev 1 is gone
    const CanFrame f = stored(9);
    EXPECT_EQ(f.prev, 1);
    EXPECT_EQ(f.links, 0u);  // no stored answer before it
    EXPECT_EQ(related(9), std::vector<int>{9});
}

TEST_F(GuardingLinks, ClearingTheStoreForgetsTheLastGuardingFrames) {
    store.add(remoteFrame(0x705));           // 0
    store.add(dataFrame(0x705, {0x05}));     // 1
    store.add(remoteFrame(0x705, 2));        // 2
    store.add(dataFrame(0x705, {0x05}, 2));  // 3
    CANopenNode* node = parser.findNode(0, 5);
    store.clear();
    EXPECT_EQ(node->lastGuard, -1);
    EXPECT_EQ(parser.findNode(2, 5)->lastGuard, -1);
    EXPECT_EQ(parser.findNode(0, 5), node);  // the node itself stays

    store.add(dataFrame(0x181, {}));         // 0
    store.add(dataFrame(0x705, {0x05}));     // 1: would link to index 1 of the old trace
    store.add(dataFrame(0x705, {0x85}, 2));  // 2: would link to index 3 of the old trace
    store.add(dataFrame(0x181, {}));         // 3
    EXPECT_EQ(stored(1).prev, -1);
    EXPECT_EQ(stored(1).next, -1);
    EXPECT_EQ(stored(2).prev, -1);
    EXPECT_EQ(stored(3).next, -1);
    EXPECT_EQ(related(1), std::vector<int>{1});
    EXPECT_EQ(related(3), std::vector<int>{3});
}

TEST_F(GuardingLinks, WalkEndsOnDamagedLinks) {
    // Frames that are not tracked keep the links they were stored with; the
    // walk must end whatever those are.
    auto withLinks = [](int32_t prev, int32_t next) {
        CanFrame f = dataFrame(0x181, {});
        f.prev = prev;
        f.next = next;
        return f;
    };
    store.add(withLinks(1, 1));  // 0 and 1 point at each other both ways
    store.add(withLinks(0, 0));
    store.add(withLinks(2, 2));   // 2 points at itself
    store.add(withLinks(7, 3));   // 3: prev past the end, next at itself
    store.add(withLinks(-5, 0));  // 4
    store.add(withLinks(0, 6));   // 5: 0 does not link back to it
    store.add(withLinks(4, -1));  // 6: links back to 4, which does not lead here
    EXPECT_EQ(related(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(related(1), (std::vector<int>{0, 1}));
    EXPECT_EQ(related(2), std::vector<int>{2});
    EXPECT_EQ(related(3), std::vector<int>{3});
    EXPECT_EQ(related(4), std::vector<int>{4});
    EXPECT_EQ(related(5), std::vector<int>{5});
    EXPECT_EQ(related(6), std::vector<int>{6});
}

TEST(CANopenMode, TheAppDecodesAndTracksCANopenInMode2) {
    AppCore core;
    core.createStore(std::make_unique<MessageStore>(100));
    core.setDecoder(2);
    CanFrame nmt = dataFrame(0x000, {0x01, 0x05});
    EXPECT_EQ(core.parser()->summary(nmt), "NMT: Start Remote Node - node 5");
    core.store()->add(remoteFrame(0x70A));
    core.store()->add(dataFrame(0x70A, {0x05}));
    wxArrayInt out;
    core.parser()->relatedMessages(1, out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{0, 1}));
}

TEST(CANopenMode, TracksWithoutAStoreButFollowsNoLinks) {
    CANopenParser parser(nullptr);
    CanFrame request = remoteFrame(0x705);
    parser.track(0, &request);
    EXPECT_EQ(request.links, LINK_GROUP_START);
    CanFrame answer = dataFrame(0x705, {0x05});
    parser.track(1, &answer);
    EXPECT_EQ(answer.prev, 0);
    wxArrayInt out;
    parser.relatedMessages(1, out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>{1});
}

}  // namespace
