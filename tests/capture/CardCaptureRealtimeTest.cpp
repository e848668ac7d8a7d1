// Capture from simulated card ports in real time, at a low load and with
// wide margins. (Full-rate runs are the capture_flood benchmark.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "card/BusLoadTable.h"
#include "tests/capture/CardCaptureSupport.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/SimProcess.h"

namespace {

class CardCaptureRealtime : public testing::Test {
protected:
    CardCaptureRealtime() : store(100000) {
        manager.setStore(&store);
        manager.setEvents(&events);
    }
    MessageStore store;
    RecordingEvents events;
    ReadManager manager;
};

TEST_F(CardCaptureRealtime, TwoFloodedPortsAt125000BitsPerSecondLoseNothing) {
    SimProcess sim(1, {"--traffic", "0:flood", "--traffic", "1:flood"});
    ASSERT_TRUE(sim.ready()) << sim.error();
    manager.resetStartTime();
    ASSERT_TRUE(manager.openCanPort(0, 4));
    ASSERT_TRUE(manager.openCanPort(1, 4));
    double highestLoad = 0;
    for (int i = 0; i < 30; ++i) {  // three seconds
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        highestLoad = std::max({highestLoad, busLoadEntry(0), busLoadEntry(1)});
    }
    manager.stopAll();

    std::map<int, std::vector<CanFrame>> byPort;
    for (const CanFrame& f : storedFrames(store)) byPort[f.port].push_back(f);
    for (int port = 0; port < 2; ++port) {
        SCOPED_TRACE(port);
        const std::vector<CanFrame>& frames = byPort[port];
        // 112 bits at 8 us: 1116 frames a second, about 3,300 in three seconds.
        EXPECT_GT(frames.size(), 1600u);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(floodSequence(frames[0]), 0u);
        EXPECT_LT(frames[0].timestamp, 1000000u);
        for (size_t i = 1; i < frames.size(); ++i) {
            ASSERT_EQ(floodSequence(frames[i]), floodSequence(frames[i - 1]) + 1) << i;
            ASSERT_EQ(frames[i].timestamp - frames[i - 1].timestamp, 896u) << i;
        }
        EXPECT_EQ(sim.show(port, "overruns"), 0);
        std::printf("port %d: %zu frames\n", port, frames.size());
    }
    // A flooded bus: every figure after the first covers whole frames only.
    EXPECT_NEAR(highestLoad, 100.0, 0.5);
}

TEST_F(CardCaptureRealtime, StoppedReadersAreGoneWithinAboutTheirReadWait) {
    SimProcess sim(2);
    ASSERT_TRUE(sim.ready()) << sim.error();
    manager.resetStartTime();
    for (int port = 0; port < 4; ++port) ASSERT_TRUE(manager.openCanPort(port, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // all waiting in a read
    const auto before = std::chrono::steady_clock::now();
    manager.stopAll();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - before)
                          .count();
    std::printf("four idle readers stopped in %lld ms\n", static_cast<long long>(took));
    EXPECT_LT(took, 1000) << "a read waits 200 ms at most";
    for (int port = 0; port < 4; ++port) EXPECT_EQ(sim.show(port, "open"), 0);
}

}  // namespace
