// The message list while reader threads add to its store.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/Barrier.h"
#include "tests/support/gui/ListFixture.h"

namespace {

// Reader threads add while the GUI thread scrolls, selects, clears and
// repaints: the listener only records (store lock, then list lock), so
// nothing deadlocks, and the view stays inside the stored range.
TEST(MessageList, ReadersAddWhileTheListIsUsed) {
    ListFixture f(5000);
    f.sizeForRows(10);
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&f, &stop, r] {
            uint32_t t = 0;
            while (!stop.load()) f.store->add(ListFixture::dataFrame(0x100 + r, t++, {1, 2}));
        });
    for (int i = 0; i < 3000; ++i) {
        switch (i % 6) {
            case 0: f.data->selectRow(i); break;
            case 1: f.data->scrollRows(-3, false); break;
            case 2: f.data->timerTick(); break;
            case 3: f.data->updateBuffer(); break;
            case 4: if (i % 120 == 4) f.store->clear(); break;
            default: f.data->scrollRows(0, true); break;
        }
    }
    stop = true;
    for (auto& t : readers) t.join();
    f.addFrames(20);  // a last clear may have left the store almost empty
    int32_t first = 0, last = -1;
    f.store->getRange(&first, &last);
    f.data->scrollRows(last, true);  // the bottom: following again
    EXPECT_TRUE(f.data->follow());
    EXPECT_EQ(f.data->top(), last - 9);
}

// A row selected while the list follows a reader's frames stays on screen:
// follow mode ends before the view moves to it, so a frame added while the
// selection is being decoded no longer carries the view back to the newest
// ones. Each selection's related-message walk lasts until the reader has
// added a frame, as a long walk during a busy capture does.
TEST(MessageList, ARowSelectedWhileAReaderAddsStaysInView) {
    constexpr int kSelections = 300;
    ListFixture f(1000000);
    f.sizeForRows(10);
    f.addFrames(100);
    f.parser.whileRelating = [&f] {
        const int32_t before = f.store->lastIndex();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (f.store->lastIndex() == before && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    };
    std::atomic<bool> stop{false};
    Barrier start(2);
    std::thread reader([&f, &stop, &start] {
        start.arriveAndWait();
        for (uint32_t t = 0; !stop.load(); ++t) {
            f.store->add(ListFixture::dataFrame(0x181, t, {1, 2}));
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    start.arriveAndWait();
    int offScreen = 0;
    for (int i = 0; i < kSelections; ++i) {
        f.data->scrollRows(f.store->lastIndex(), true);  // following again
        ASSERT_TRUE(f.data->follow());
        f.data->selectRow(f.data->top() + 2);  // the third visible row
        const int top = f.data->top();
        const int selected = f.data->selected();
        EXPECT_FALSE(f.data->follow());
        if (selected < top || selected > top + f.data->rowsPerPage() - 1) {
            if (offScreen++ == 0) ADD_FAILURE() << "selected " << selected << " off the rows from " << top;
        }
    }
    stop = true;
    reader.join();
    EXPECT_EQ(offScreen, 0) << "of " << kSelections << " selections";
}

}  // namespace
