// Eight readers add while the GUI side starts readers, reaps finished ones,
// stops them all and clears the store, over and over. Every frame that a
// source gives and the filter accepts is added exactly once, every source is
// deleted exactly once, and each finished file is reported once.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "capture/DraveloError.h"
#include "capture/FilterSource.h"
#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "capture/StoreListener.h"
#include "tests/support/CaptureDoubles.h"

namespace {

struct Tally {
    std::atomic<uint64_t> accepted{0};  // frames given that the filter takes
    std::atomic<int> ended{0};
    std::atomic<int> destroyed{0};
};

// Gives count frames (a third of them for the filter to reject), then ends.
class CountingProducer : public FrameProducer {
public:
    CountingProducer(uint32_t count, Tally& tally) : left_(count), tally_(tally) {}
    ~CountingProducer() override { ++tally_.destroyed; }
    bool getFrame(CanFrame& frame) override {
        if (left_ == 0) {
            ++tally_.ended;
            throw EndOfFileException();
        }
        frame.id = left_--;
        if (frame.id % 3 != 0) ++tally_.accepted;
        return true;
    }

private:
    uint32_t left_;
    Tally& tally_;
};

struct RejectThirds : FrameFilter {
    bool match(const CanFrame& f) const override { return f.id % 3 != 0; }
};
struct Filters : FilterSource {
    std::shared_ptr<const FrameFilter> filter = std::make_shared<RejectThirds>();
    std::shared_ptr<const FrameFilter> activeFilter() const override { return filter; }
};

// Counts adds under the store lock and checks that each change is whole.
struct CountingListener : StoreListener {
    uint64_t adds = 0;
    int bad = 0;
    void storeChanged(int32_t first, int32_t last, int32_t count) override {
        if (count == 0) {
            if (first != 0 || last != -1) ++bad;
            return;
        }
        if (last - first + 1 != count) ++bad;
        ++adds;
    }
};

TEST(ReadManagerConcurrency, ReadersAddWhileTheGuiSideStopsReapsAndClears) {
    MessageStore store(5000);
    CountingListener listener;
    store.setListener(&listener);
    Filters filters;
    RecordingEvents events;
    Tally tally;
    int created = 0;
    {
        ReadManager manager;
        manager.setStore(&store);
        manager.setFilterSource(&filters);
        manager.setEvents(&events);
        std::mt19937 rng(7);
        for (int round = 0; round < 1000; ++round) {
            const int fill = std::uniform_int_distribution<int>(1, 9)(rng);
            for (int i = 0; i < fill; ++i) {
                ++created;
                try {
                    manager.addProducer(std::make_unique<CountingProducer>(
                        std::uniform_int_distribution<uint32_t>(0, 3000)(rng), tally));
                } catch (const DraveloError& e) {
                    EXPECT_EQ(e.code, 13);  // all eight slots in use
                }
            }
            switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
                case 0:
                    manager.stopAll();
                    EXPECT_EQ(manager.readerCount(), 0);
                    break;
                case 1:
                    store.clear();
                    break;
                default:
                    manager.reapFinished();
                    break;
            }
        }
        manager.stopAll();
        const int stopsBefore = events.stops();
        manager.reapFinished();
        EXPECT_EQ(events.stops(), stopsBefore + 1);  // none left: stop follows
    }
    wxCriticalSectionLocker locker(store.lock());
    EXPECT_EQ(tally.destroyed, created);
    EXPECT_EQ(listener.adds, tally.accepted.load());
    EXPECT_EQ(events.fileEnded(), tally.ended.load());
    EXPECT_EQ(listener.bad, 0);
    store.removeListener(&listener);
}

}  // namespace
