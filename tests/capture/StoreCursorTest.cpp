#include <gtest/gtest.h>

#include <vector>

#include "capture/MessageStore.h"
#include "capture/StoreCursor.h"

namespace {

void addStamped(MessageStore& store, uint32_t from, uint32_t to) {
    for (uint32_t t = from; t < to; ++t) {
        CanFrame f;
        f.timestamp = t;
        store.add(f);
    }
}

std::vector<uint32_t> takeAll(StoreCursor& cursor) {
    std::vector<uint32_t> stamps;
    CanFrame batch[3];  // small, so that a pass takes several batches
    cursor.markEnd();
    for (size_t n; (n = cursor.take(batch, 3)) > 0;)
        for (size_t i = 0; i < n; ++i) stamps.push_back(batch[i].timestamp);
    return stamps;
}

TEST(StoreCursor, AfterAClearGoesOnWithTheFirstFrameStoredAfterIt) {
    MessageStore store(100);
    addStamped(store, 0, 5);
    StoreCursor cursor(store);
    addStamped(store, 5, 8);
    EXPECT_EQ(takeAll(cursor), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    // Fewer frames after the clear than before it: their indexes are below
    // the last one taken, and each must still be taken once.
    store.clear();
    addStamped(store, 100, 103);
    EXPECT_EQ(takeAll(cursor), (std::vector<uint32_t>{100, 101, 102}));

    // More frames after the clear than before it.
    store.clear();
    addStamped(store, 200, 210);
    EXPECT_EQ(takeAll(cursor),
              (std::vector<uint32_t>{200, 201, 202, 203, 204, 205, 206, 207, 208, 209}));
    EXPECT_TRUE(takeAll(cursor).empty());
}

TEST(StoreCursor, StopsAtTheMarkAndSkipsWhatWasOverwritten) {
    MessageStore store(4);
    StoreCursor cursor(store);
    addStamped(store, 0, 10);  // 0-5 overwritten, 6-9 stored
    cursor.markEnd();
    addStamped(store, 10, 11);  // after the mark: overwrites 6
    CanFrame batch[8];
    const size_t n = cursor.take(batch, 8);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(batch[0].timestamp, 7u);
    EXPECT_EQ(batch[2].timestamp, 9u);
    EXPECT_EQ(cursor.take(batch, 8), 0u);
    EXPECT_EQ(takeAll(cursor), (std::vector<uint32_t>{10}));
}

}  // namespace
