#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture/MessageStore.h"
#include "capture/StoreSnapshot.h"

namespace {

// What happens to the store after the snapshot: a clear, or frames added
// (their stamps count on from 100).
struct Step {
    enum { CLEAR, ADD } what;
    int count;
};

std::vector<uint32_t> takeStamps(StoreSnapshot& snapshot, size_t max) {
    std::vector<uint32_t> stamps;
    CanFrame batch[3];  // small, so that the frames come in several batches
    for (size_t n; stamps.size() < max &&
                   (n = snapshot.take(batch, std::min<size_t>(3, max - stamps.size()))) > 0;)
        for (size_t i = 0; i < n; ++i) stamps.push_back(batch[i].timestamp);
    return stamps;
}

TEST(StoreSnapshot, GivesTheFramesStoredWhenItWasTakenWhateverTheStoreDoesAfterwards) {
    const struct {
        const char* name;
        uint32_t stored;  // stamps 0 to stored - 1, in a ring of 4
        size_t takenFirst;
        std::vector<Step> after;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"nothing happens", 3, 0, {}, {0, 1, 2}},
        {"cleared and refilled past the ring",
         3,
         0,
         {{Step::CLEAR, 0}, {Step::ADD, 10}},
         {0, 1, 2}},
        {"a wrapped ring overwritten without a clear", 6, 1, {{Step::ADD, 3}}, {2, 3, 4, 5}},
        {"cleared twice, partly read before",
         4,
         2,
         {{Step::CLEAR, 0}, {Step::ADD, 1}, {Step::CLEAR, 0}, {Step::ADD, 8}},
         {0, 1, 2, 3}},
        {"overwritten a frame at a time between reads",
         4,
         0,
         {{Step::ADD, 1}, {Step::ADD, 1}, {Step::CLEAR, 0}, {Step::ADD, 1}},
         {0, 1, 2, 3}},
        {"an empty store", 0, 0, {{Step::ADD, 5}}, {}},
    };
    for (const auto& c : cases) {
        MessageStore store(4);
        uint32_t stamp = 0;
        auto add = [&](uint32_t t) {
            CanFrame f;
            f.timestamp = t;
            store.add(f);
        };
        for (; stamp < c.stored; ++stamp) add(stamp);
        StoreSnapshot snapshot(store);
        std::vector<uint32_t> taken = takeStamps(snapshot, c.takenFirst);
        uint32_t later = 100;
        for (const Step& step : c.after) {
            if (step.what == Step::CLEAR) store.clear();
            for (int i = 0; i < step.count; ++i) add(later++);
            // Reading one frame between the steps must not upset what is kept aside.
            if (c.takenFirst == 0 && step.count == 1) {
                const std::vector<uint32_t> one = takeStamps(snapshot, 1);
                taken.insert(taken.end(), one.begin(), one.end());
            }
        }
        const std::vector<uint32_t> rest = takeStamps(snapshot, 100);
        taken.insert(taken.end(), rest.begin(), rest.end());
        EXPECT_EQ(taken, c.expected) << c.name;
        EXPECT_EQ(snapshot.missing(), 0u) << c.name;
        // The store itself is as a clear leaves it: indexes from 0.
        int32_t first = -1, last = -1;
        const int32_t count = store.getRange(&first, &last);
        if (count > 0) {
            CanFrame newest;
            ASSERT_TRUE(store.get(last, newest)) << c.name;
            EXPECT_EQ(newest.timestamp, c.after.empty() ? c.stored - 1 : later - 1) << c.name;
        }
    }
}

TEST(StoreSnapshot, SnapshotsTakenAtDifferentMomentsEachKeepTheirOwnFrames) {
    MessageStore store(4);
    auto add = [&](uint32_t from, uint32_t to) {
        for (uint32_t t = from; t < to; ++t) {
            CanFrame f;
            f.timestamp = t;
            store.add(f);
        }
    };
    add(0, 2);
    auto early = std::make_unique<StoreSnapshot>(store);
    add(2, 4);
    StoreSnapshot late(store);
    store.clear();
    add(100, 103);
    early.reset();  // one that goes early leaves the other alone
    add(103, 120);
    EXPECT_EQ(takeStamps(late, 100), (std::vector<uint32_t>{0, 1, 2, 3}));
    StoreSnapshot now(store);
    EXPECT_EQ(takeStamps(now, 100), (std::vector<uint32_t>{116, 117, 118, 119}));
}

}  // namespace
