// The message list while reader threads add to its store.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

}  // namespace
