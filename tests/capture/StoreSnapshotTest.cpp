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

// A growing snapshot holds what is stored from its start up to its seal,
// whatever clears come between, and keeps aside what the ring overwrites
// before it is taken: as many frames as the ring holds, the oldest of them
// given up past that and counted.
TEST(StoreSnapshot, AGrowingOneHoldsEveryFrameStoredUntilItsSeal) {
    struct Step {
        enum { ADD, CLEAR, TAKE, SEAL } what;
        int count;
    };
    const struct {
        const char* name;
        uint32_t storedBefore;  // stamps from 0, in a ring of 4
        std::vector<Step> steps;
        std::vector<uint32_t> expected;
        uint64_t missing;
    } cases[] = {
        {"cleared between and during takes",
         2,
         {{Step::ADD, 2},
          {Step::TAKE, 1},
          {Step::CLEAR, 0},
          {Step::ADD, 1},
          {Step::CLEAR, 0},
          {Step::ADD, 2},
          {Step::TAKE, 2},
          {Step::CLEAR, 0},
          {Step::ADD, 1}},
         {0, 1, 100, 101, 102, 103, 104, 105},
         0},
        {"nothing stored after the seal",
         1,
         {{Step::ADD, 1}, {Step::SEAL, 0}, {Step::CLEAR, 0}, {Step::ADD, 9}},
         {0, 100},
         0},
        {"overwritten before it was taken",
         3,
         {{Step::ADD, 5}},
         {0, 1, 2, 100, 101, 102, 103, 104},
         0},
        {"more overwritten than the ring holds",
         0,
         {{Step::ADD, 16}},
         {108, 109, 110, 111, 112, 113, 114, 115},
         8},
        {"overwritten across clears, partly taken",
         4,
         {{Step::TAKE, 1}, {Step::CLEAR, 0}, {Step::ADD, 3}, {Step::CLEAR, 0}, {Step::ADD, 2}},
         {0, 1, 2, 3, 100, 101, 102, 103, 104},
         0},
    };
    for (const auto& c : cases) {
        MessageStore store(4);
        auto add = [&](uint32_t t) {
            CanFrame f;
            f.timestamp = t;
            store.add(f);
        };
        for (uint32_t t = 0; t < c.storedBefore; ++t) add(t);
        StoreSnapshot snapshot(store, StoreSnapshot::Kind::Growing);
        std::vector<uint32_t> taken;
        auto takeSome = [&](size_t max) {
            snapshot.extend();
            const std::vector<uint32_t> some = takeStamps(snapshot, max);
            taken.insert(taken.end(), some.begin(), some.end());
        };
        uint32_t later = 100;
        for (const Step& step : c.steps) {
            if (step.what == Step::ADD)
                for (int i = 0; i < step.count; ++i) add(later++);
            if (step.what == Step::CLEAR) store.clear();
            if (step.what == Step::TAKE) takeSome(step.count);
            if (step.what == Step::SEAL) snapshot.seal();
        }
        snapshot.seal();
        takeSome(100);
        EXPECT_EQ(taken, c.expected) << c.name;
        EXPECT_EQ(snapshot.missing(), c.missing) << c.name;
        // Nothing stored later joins it.
        add(later++);
        takeSome(100);
        EXPECT_EQ(taken, c.expected) << c.name;
    }
}
