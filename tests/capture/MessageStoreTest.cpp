/*
 * Checks MessageStore as a ring of fixed capacity whose frames keep absolute indexes: adds past
 * capacity drop the oldest index while numbering goes on, and getRange, get and getPtr see only
 * the indexes still held. The recording listener and tracker capture each storeChanged(first,
 * last, count), track and storeCleared call, showing that clear restarts numbering at 0 and that
 * destruction reports an empty store. Allocation fallback, a store without a ring and the end of
 * numbering at kMaxIndex are reached through the constructor's allocator and
 * MessageStoreTestAccess.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <vector>

#include "capture/FrameTracker.h"
#include "capture/MessageStore.h"
#include "capture/StoreListener.h"
#include "tests/capture/MessageStoreTestAccess.h"

namespace {

// Keeps every (first, last, count) it is told, in order; its store pointer belongs to
// StoreListener and is set by setListener, as the tests check.
struct RecordingListener : StoreListener {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> calls;
    void storeChanged(int32_t first, int32_t last, int32_t count) override {
        calls.emplace_back(first, last, count);
    }
};

struct RecordingTracker : FrameTracker {
    MessageStore* store = nullptr;
    std::vector<int32_t> tracked;
    int clears = 0;
    bool throwOnTrack = false;
    // Records the index, then marks the stored frame through the pointer, so a later get shows
    // whether the change reached the store itself.
    void track(int32_t index, CanFrame* frame) override {
        tracked.push_back(index);
        // The pointer handed over is the stored record itself.
        EXPECT_EQ(frame, store->getPtr(index));
        frame->links |= LINK_GROUP_START;
        // Thrown after the mark, from inside add, to see what add leaves behind when a tracker
        // fails.
        if (throwOnTrack) throw std::runtime_error("tracker failed");
    }
    void storeCleared() override { ++clears; }
};

// The id follows the stamp, so frames also differ in id.
CanFrame frameWithStamp(uint32_t ts) {
    CanFrame f;
    f.timestamp = ts;
    f.id = 0x100 + ts;
    return f;
}

TEST(MessageStore, NewStoreIsEmpty) {
    MessageStore store(16);
    // Seeded with 99 so that getRange is seen to write (0, -1) for an empty store, keeping count
    // == last - first + 1 at 0.
    int32_t first = 99, last = 99;
    EXPECT_EQ(store.getRange(&first, &last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(store.lastIndex(), -1);
    // A nonzero stamp, so any write by a failing get would show.
    CanFrame out = frameWithStamp(7);
    EXPECT_FALSE(store.get(0, out));
    EXPECT_EQ(out.timestamp, 7u);  // untouched
    EXPECT_EQ(store.getPtr(0), nullptr);
}

TEST(MessageStore, DefaultCapacityIsTwoMillion) {
    MessageStore store;
    EXPECT_EQ(store.capacity(), 2000000);
}

TEST(MessageStore, AddsAndWrapsKeepingAbsoluteIndexes) {
    MessageStore store(4);
    RecordingListener listener;
    store.setListener(&listener);
    EXPECT_EQ(listener.store, &store);

    store.add(frameWithStamp(0));
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls.back(), std::make_tuple(0, 0, 1));

    for (uint32_t i = 1; i < 4; ++i) store.add(frameWithStamp(i));
    EXPECT_EQ(listener.calls.back(), std::make_tuple(0, 3, 4));

    // Full: the next frame overwrites slot 0 and the oldest index goes.
    store.add(frameWithStamp(4));
    // Index 0 goes: first becomes 1 and last 4, while the count stays at the capacity of 4.
    EXPECT_EQ(listener.calls.back(), std::make_tuple(1, 4, 4));
    CanFrame out;
    EXPECT_FALSE(store.get(0, out));
    ASSERT_TRUE(store.get(4, out));
    EXPECT_EQ(out.timestamp, 4u);

    // 2.5 x capacity adds in all.
    for (uint32_t i = 5; i < 10; ++i) store.add(frameWithStamp(i));
    EXPECT_EQ(store.lastIndex(), 9);
    int32_t first = 0, last = 0;
    // Ten adds give indexes 0 to 9; with four slots, first = 9 - 4 + 1 = 6, so index 5 is already
    // gone.
    EXPECT_EQ(store.getRange(&first, &last), 4);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(store.getPtr(5), nullptr);
    for (int32_t i = 6; i <= 9; ++i) {
        ASSERT_TRUE(store.get(i, out));
        EXPECT_EQ(out.timestamp, static_cast<uint32_t>(i));
    }
}

TEST(MessageStore, ClearRestartsIndexesAndTellsListenerAndTracker) {
    MessageStore store(4);
    RecordingListener listener;
    RecordingTracker tracker;
    tracker.store = &store;
    store.setListener(&listener);
    store.setTracker(&tracker);
    // Six adds wrap the four slots, so the tracker has seen indexes 0 to 5 before the clear.
    for (uint32_t i = 0; i < 6; ++i) store.add(frameWithStamp(i));
    store.clear();
    EXPECT_EQ(listener.calls.back(), std::make_tuple(0, -1, 0));
    EXPECT_EQ(tracker.clears, 1);
    EXPECT_EQ(store.lastIndex(), -1);

    store.add(frameWithStamp(42));
    EXPECT_EQ(listener.calls.back(), std::make_tuple(0, 0, 1));
    // After the clear numbering restarts, so the new frame is tracked as index 0 again.
    EXPECT_EQ(tracker.tracked, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0}));
    CanFrame out;
    ASSERT_TRUE(store.get(0, out));
    EXPECT_EQ(out.timestamp, 42u);
    EXPECT_EQ(out.links, LINK_GROUP_START);  // what the tracker wrote is kept
}

TEST(MessageStore, FailingTrackerLeavesFrameStoredAndLockFree) {
    MessageStore store(4);
    RecordingTracker tracker;
    tracker.store = &store;
    tracker.throwOnTrack = true;
    store.setTracker(&tracker);
    // The frame is stored before the tracker runs, so the exception leaves index 0 behind.
    EXPECT_THROW(store.add(frameWithStamp(1)), std::runtime_error);
    store.setTracker(nullptr);
    EXPECT_EQ(store.lastIndex(), 0);  // the lock was released
    CanFrame out;
    EXPECT_TRUE(store.get(0, out));
}

TEST(MessageStore, ListenerDetachesItselfWhenDestroyed) {
    MessageStore store(4);
    {
        // Destroyed at the end of this block, its destructor must leave the store with no
        // listener.
        RecordingListener listener;
        store.setListener(&listener);
    }
    store.add(frameWithStamp(1));  // would reach a dead listener otherwise
    EXPECT_EQ(store.lastIndex(), 0);
}

TEST(MessageStore, DestroyingTheStoreTellsAndForgetsTheListener) {
    // Outlives the store, so the store's destructor must report an empty range and reset
    // listener.store.
    RecordingListener listener;
    {
        MessageStore store(4);
        store.setListener(&listener);
        store.add(frameWithStamp(1));
    }
    EXPECT_EQ(listener.calls.back(), std::make_tuple(0, -1, 0));
    EXPECT_EQ(listener.store, nullptr);
}

TEST(MessageStore, HalvesTheRingUntilTheAllocationSucceeds) {
    std::vector<int32_t> asked;
    // The allocator returns null above 500000: the store asks for 2000000, then 1000000, then
    // 500000, which succeeds and becomes the capacity.
    MessageStore store(2000000, [&](int32_t n) -> CanFrame* {
        asked.push_back(n);
        return n <= 500000 ? new CanFrame[n] : nullptr;
    });
    EXPECT_EQ(asked, (std::vector<int32_t>{2000000, 1000000, 500000}));
    EXPECT_EQ(store.capacity(), 500000);
}

TEST(MessageStore, WithoutAnyRingFramesAreRefusedNotStored) {
    // An allocator that always fails leaves capacity 0, and adds are then counted as dropped
    // instead of stored.
    MessageStore store(8, [](int32_t) -> CanFrame* { return nullptr; });
    EXPECT_EQ(store.capacity(), 0);
    EXPECT_EQ(store.add(frameWithStamp(1)), MessageStore::AddResult::NoRing);
    EXPECT_EQ(store.droppedCount(), 1u);
    EXPECT_EQ(store.lastIndex(), -1);
    CanFrame out;
    EXPECT_FALSE(store.get(0, out));
}

TEST(MessageStore, StopsAtTheLastIndexUntilCleared) {
    MessageStore store(4);
    // Numbering starts just below kMaxIndex, leaving room for exactly two frames.
    MessageStoreTestAccess::setFirst(store, MessageStore::kMaxIndex - 1);
    EXPECT_EQ(store.add(frameWithStamp(1)), MessageStore::AddResult::Stored);  // index kMaxIndex - 1
    EXPECT_EQ(store.add(frameWithStamp(2)), MessageStore::AddResult::Stored);  // index kMaxIndex
    // The third frame is refused and counted in droppedCount, while the frames already held stay
    // readable.
    EXPECT_EQ(store.add(frameWithStamp(3)), MessageStore::AddResult::NumberingFull);
    EXPECT_EQ(store.lastIndex(), MessageStore::kMaxIndex);
    EXPECT_EQ(store.droppedCount(), 1u);
    CanFrame out;
    ASSERT_TRUE(store.get(MessageStore::kMaxIndex, out));
    EXPECT_EQ(out.timestamp, 2u);
    // A clear restarts numbering at 0, so adds succeed again.
    store.clear();
    EXPECT_EQ(store.add(frameWithStamp(4)), MessageStore::AddResult::Stored);
    EXPECT_EQ(store.lastIndex(), 0);
}

// Of all the frames refused at the last index, only the first since a clear
// says so, whichever thread offers it: that one caller reports, once.
TEST(MessageStore, OnlyTheFirstRefusalAtTheLastIndexSinceAClearSaysTheNumberingIsFull) {
    MessageStore store(16);
    RecordingListener listener;
    store.setListener(&listener);
    for (int capture = 0; capture < 2; ++capture) {
        SCOPED_TRACE(capture);
        store.add(frameWithStamp(0));
        // The one frame held is renumbered to kMaxIndex - 2, leaving kMaxIndex - 1 and kMaxIndex
        // for the next two adds.
        MessageStoreTestAccess::leaveIndexes(store, 2);
        EXPECT_EQ(store.add(frameWithStamp(1)), MessageStore::AddResult::Stored);
        EXPECT_EQ(store.add(frameWithStamp(2)), MessageStore::AddResult::Stored);
        // Emptied so the refusals below can be seen to send no change.
        listener.calls.clear();
        // The first refusal reports NumberingFull and every later one StillFull, so only one
        // caller reports.
        EXPECT_EQ(store.add(frameWithStamp(3)), MessageStore::AddResult::NumberingFull);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(store.add(frameWithStamp(4)), MessageStore::AddResult::StillFull);
        EXPECT_TRUE(listener.calls.empty());  // nothing changed
        int32_t first = 0, last = 0;
        EXPECT_EQ(store.getRange(&first, &last), 3);
        EXPECT_EQ(first, MessageStore::kMaxIndex - 2);
        EXPECT_EQ(last, MessageStore::kMaxIndex);
        for (uint32_t stamp = 0; stamp < 3; ++stamp) {
            CanFrame out;
            ASSERT_TRUE(store.get(first + static_cast<int32_t>(stamp), out));
            EXPECT_EQ(out.timestamp, stamp);
        }
        // The clear re-arms the report, so the second pass must get NumberingFull again.
        store.clear();
    }
    store.removeListener(&listener);
}

}  // namespace
