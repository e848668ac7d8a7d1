// Capture from simulated card ports, stopped and started again and again,
// while another thread reads the store and the bus-load table as the
// message list and the hardware dialog do.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "card/BusLoadTable.h"
#include "card/CanIntf.h"
#include "tests/capture/CardCaptureSupport.h"
#include "tests/support/Barrier.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/SimProcess.h"

namespace {

struct Watch {
    long long passes = 0;
    long long framesSeen = 0;
    long long polls = 0;
    int badFrames = 0;
    int outOfOrder = 0;
    int badLoads = 0;
};

bool loadInRange(double load) {
    return load >= 0.0 && load <= 100.5;
}

// One look at the newest frames under the store lock: each is a flood frame
// of its port, and per port the sequence numbers and time stamps rise (the
// bus stands still while its port is closed, so they rise across captures too).
void lookAtStore(MessageStore& store, Watch& watch) {
    wxCriticalSectionLocker locker(store.lock());
    int32_t first = 0, last = -1;
    const int32_t count = store.getRange(&first, &last);  // the lock is recursive
    std::map<int, const CanFrame*> previous;
    for (int32_t i = std::max(first, last - 199); count > 0 && i <= last; ++i) {
        const CanFrame* f = store.getPtr(i);
        ++watch.framesSeen;
        if (f->port > 1 || f->id != 0x100u + f->port || f->length() != 8) {
            ++watch.badFrames;
            continue;
        }
        const CanFrame*& before = previous[f->port];
        if (before && (floodSequence(*f) <= floodSequence(*before) ||
                       static_cast<int32_t>(f->timestamp - before->timestamp) <= 0))
            ++watch.outOfOrder;
        before = f;
    }
}

TEST(CardCaptureConcurrency, StopAndRestartWhileTheStoreAndTheLoadsAreRead) {
    SimProcess sim(1, {"--traffic", "0:flood", "--traffic", "1:flood"});
    ASSERT_TRUE(sim.ready()) << sim.error();
    MessageStore store(200000);
    RecordingEvents events;
    ReadManager manager;
    manager.setStore(&store);
    manager.setEvents(&events);

    std::atomic<bool> done{false};
    Barrier start(2);
    Watch watch;
    std::thread gui([&] {
        start.arriveAndWait();
        while (!done.load()) {
            lookAtStore(store, watch);
            for (int port = 0; port < 2; ++port)
                if (!loadInRange(busLoadEntry(port))) ++watch.badLoads;
            if (++watch.passes % 50 == 0) {
                // The hardware dialog's poll: a handle of its own on a port
                // that a reader captures from.
                CanIntf poll(static_cast<int>(watch.passes / 50 % 2));
                if (!loadInRange(poll.getPortStatus().busLoad)) ++watch.badLoads;
                ++watch.polls;
            }
        }
    });

    start.arriveAndWait();
    const int kRounds = 6;
    bool sawALoad = false;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        store.clear();
        manager.resetStartTime();
        ASSERT_TRUE(manager.openCanPort(0, 4));
        ASSERT_TRUE(manager.openCanPort(1, 4));
        ASSERT_TRUE(waitForStored(store, 300));
        if (round == kRounds / 2) {
            // Long enough for a figure: the reader writes, the other thread reads.
            for (int i = 0; i < 600 && !sawALoad; ++i) {
                sawALoad = busLoadEntry(0) > 0 && busLoadEntry(1) > 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        manager.stopAll();
        EXPECT_EQ(manager.readerCount(), 0);
        EXPECT_EQ(busLoadEntry(0), 0.0);
        EXPECT_EQ(busLoadEntry(1), 0.0);
    }
    done.store(true);
    gui.join();

    EXPECT_TRUE(sawALoad);
    EXPECT_EQ(watch.badFrames, 0);
    EXPECT_EQ(watch.outOfOrder, 0);
    EXPECT_EQ(watch.badLoads, 0);
    EXPECT_GT(watch.framesSeen, 0);
    EXPECT_GT(watch.polls, 0);
    EXPECT_TRUE(events.errors().empty());
    EXPECT_EQ(sim.show(0, "open"), 0);
    EXPECT_EQ(sim.show(0, "overruns"), 0);
}

}  // namespace
