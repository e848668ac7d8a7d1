// Capture from simulated card ports in real time, at a low load and with
// wide margins. (Full-rate runs are the capture_flood benchmark.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "card/BusLoadTable.h"
#include "tests/capture/CardCaptureSupport.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

// The frames of each port, in the order they were stored.
std::map<int, std::vector<CanFrame>> framesByPort(MessageStore& store) {
    std::map<int, std::vector<CanFrame>> byPort;
    for (const CanFrame& f : storedFrames(store)) byPort[f.port].push_back(f);
    return byPort;
}

// The first place where frames whose sequence numbers should run 0, 1, 2, ...
// do not, as "expected N, got M"; empty when they do.
std::string sequenceBreaks(const std::vector<CanFrame>& frames) {
    for (size_t i = 0; i < frames.size(); ++i) {
        if (floodSequence(frames[i]) == i) continue;
        return "expected " + std::to_string(i) + ", got " +
               std::to_string(floodSequence(frames[i]));
    }
    return "";
}

// Sleeps in small steps while the condition holds, a minute at most (a bound
// against a hang only).
template <typename Condition>
void sleepWhile(Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (condition() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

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

TEST_F(CardCaptureRealtime, ReplayWhoseGapsStraddleTheReadWaitIsCapturedComplete) {
    // Gaps of 199.6 to 200.8 ms between frames, against the 200 ms that a
    // capture read waits: frame after frame completes just as the read gives
    // up. Eight ports replay at once, so the driver is busy at those moments.
    constexpr int kFrames = 120;
    constexpr int kPorts = 8;
    TempDir dir;
    std::string log;
    uint32_t time = 0;
    for (int i = 0; i < kFrames; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%u CAN0: 0x00000123 - 0x%02X 0x%02X 0x00 0x00\n", time,
                      i & 0xFF, i >> 8);
        log += line;
        time += 199600 + 200 * (i % 7);
    }
    writeWholeFile(dir.file("gaps.log"), log);
    std::vector<std::string> args;
    for (int port = 0; port < kPorts; ++port) {
        args.push_back("--traffic");
        args.push_back(std::to_string(port) + ":replay:" + dir.file("gaps.log"));
    }
    SimProcess sim(kPorts / 2, args);
    ASSERT_TRUE(sim.ready()) << sim.error();
    manager.resetStartTime();
    for (int port = 0; port < kPorts; ++port) ASSERT_TRUE(manager.openCanPort(port, 4));
    // Every frame has reached its port and been taken off its queue, then a
    // moment for the last ones to reach the store.
    for (int port = 0; port < kPorts; ++port)
        sleepWhile(
            [&] { return sim.show(port, "received") < kFrames || sim.show(port, "queued") != 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    manager.stopAll();

    std::map<int, std::vector<CanFrame>> byPort = framesByPort(store);
    for (int port = 0; port < kPorts; ++port) {
        SCOPED_TRACE(port);
        EXPECT_EQ(byPort[port].size(), static_cast<size_t>(kFrames));
        EXPECT_EQ(sequenceBreaks(byPort[port]), "");
        EXPECT_EQ(sim.show(port, "overruns"), 0);
    }
}

TEST(CardCaptureFaults, CrossingAndAtOnceCompletionsDuringAFloodCostNoFrame) {
    // A completion that crosses the cancel of a read that gave up, and one
    // marked as completed at once: each carries a frame off the driver's queue.
    for (const char* fault : {"cross 0", "atonce 0"}) {
        SCOPED_TRACE(fault);
        SimProcess sim(1, {"--traffic", "0:flood"});
        ASSERT_TRUE(sim.ready()) << sim.error();
        MessageStore store(100000);
        RecordingEvents events;
        ReadManager manager;
        manager.setStore(&store);
        manager.setEvents(&events);
        manager.resetStartTime();
        ASSERT_TRUE(manager.openCanPort(0, 4));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(sim.control(fault), "ok");
        sleepWhile([&] { return sim.show(0, "faults") != 0; });
        // A crossing completion comes with the cancel, 200 ms on.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        manager.stopAll();

        const std::vector<CanFrame> frames = framesByPort(store)[0];
        EXPECT_EQ(sim.show(0, "faults"), 0);
        EXPECT_GT(frames.size(), 500u);  // 1116 frames a second at 125,000 bit/s
        EXPECT_EQ(sequenceBreaks(frames), "");
        EXPECT_EQ(sim.show(0, "overruns"), 0);
        EXPECT_TRUE(events.errors().empty());
    }
}

}  // namespace
