// Several handles on several ports at once: capture reads that time out and
// are cancelled while completions cross them, status polls on the same
// ports, and the bus-load table written and read across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "capture/DraveloError.h"
#include "capture/Utils.h"
#include "card/BusLoadTable.h"
#include "card/CanIntf.h"
#include "card/CanIntfLocal.h"
#include "tests/support/Barrier.h"
#include "tests/support/SimProcess.h"

namespace {

constexpr int kPorts = 4;
constexpr int kFramesPerPort = 1000;

struct ReaderResult {
    int frames = 0;
    std::atomic<int> timeouts{0};
    int foreignFrames = 0;  // a frame of another port, or out of sequence
    int otherErrors = 0;
};

struct PollerResult {
    std::atomic<int> polls{0};
    std::atomic<int> attempts{0};
    int wrongStates = 0;
    int timeouts = 0;
    int otherErrors = 0;
};

std::unique_ptr<CanIntf> pollingPort(int portIndex) {
    auto driver = std::make_unique<CanIntfLocal>();
    driver->setCommandWait(100);
    return std::make_unique<CanIntf>(portIndex, std::move(driver));
}

TEST(CardConcurrency, ReadsWithCancellationBesidePollsOnSeveralHandles) {
    SimProcess sim(2);
    ASSERT_TRUE(sim.ready()) << sim.error();

    std::vector<std::unique_ptr<CanIntf>> captures;
    for (int p = 0; p < kPorts; ++p) {
        captures.push_back(std::make_unique<CanIntf>(p));
        captures.back()->setBaud(p);
        captures.back()->open();
    }

    std::atomic<bool> stop{false};
    Barrier start(2 * kPorts + 1);
    std::vector<ReaderResult> readers(kPorts);
    std::vector<PollerResult> pollers(kPorts);
    std::vector<std::thread> threads;

    for (int p = 0; p < kPorts; ++p) {
        threads.emplace_back([&, p] {
            CanIntf& port = *captures[p];
            ReaderResult& r = readers[p];
            uint32_t lastSequence = 0;
            bool any = false;
            start.arriveAndWait();
            while (!stop.load()) {
                CanFrame frame;
                try {
                    port.read(frame, 5);
                } catch (const DraveloError& e) {
                    if (e.code == 8)
                        ++r.timeouts;
                    else
                        ++r.otherErrors;
                    continue;
                }
                const uint32_t sequence = getU32(frame.data);
                if (frame.id != 0x100u + p || frame.port != p || (any && sequence <= lastSequence))
                    ++r.foreignFrames;
                lastSequence = sequence;
                any = true;
                ++r.frames;
                port.setBusLoad(static_cast<double>(sequence));
            }
        });
        threads.emplace_back([&, p] {
            PollerResult& r = pollers[p];
            start.arriveAndWait();
            while (!stop.load()) {
                ++r.attempts;
                try {
                    const PortStatus status = pollingPort(p)->getPortStatus();
                    if (status.state != "Port Opened" || status.bitRateIndex != p ||
                        status.busLoad < 0 || status.busLoad > kFramesPerPort)
                        ++r.wrongStates;
                    ++r.polls;
                } catch (const DraveloError& e) {
                    if (e.code == 8)
                        ++r.timeouts;
                    else
                        ++r.otherErrors;
                }
            }
        });
    }

    start.arriveAndWait();
    for (int i = 1; i <= kFramesPerPort; ++i) {
        for (int p = 0; p < kPorts; ++p) {
            // Now and then the next request of a device pends until cancelled,
            // or completes after its caller has given up on it.
            if (i % 37 == p) {
                EXPECT_EQ(sim.control("hold " + std::to_string(p)), "ok");
            }
            if (i % 23 == p) {
                EXPECT_EQ(sim.control("late " + std::to_string(p) + " 8"), "ok");
            }
            char line[96];
            std::snprintf(line, sizeof line, "rx %d 8 0x%x now %d %d %d %d", p, 0x100 + p, i & 0xFF,
                          (i >> 8) & 0xFF, 0, 0);
            EXPECT_EQ(sim.control(line), "ok");
        }
    }
    // Let the readers take what is still queued before they stop.
    for (int p = 0; p < kPorts; ++p)
        while (sim.show(p, "queued") != 0) std::this_thread::yield();
    // Every thread has done its part before they stop: a reader has also timed
    // out, a poller has polled (unless it keeps failing, which the checks
    // below then report).
    for (int p = 0; p < kPorts; ++p) {
        while (readers[p].timeouts.load() == 0) std::this_thread::yield();
        while (pollers[p].polls.load() < 3 && pollers[p].attempts.load() < 1000)
            std::this_thread::yield();
    }
    stop.store(true);
    for (std::thread& t : threads) t.join();

    int frames = 0;
    for (int p = 0; p < kPorts; ++p) {
        EXPECT_EQ(readers[p].foreignFrames, 0) << p;
        EXPECT_EQ(readers[p].otherErrors, 0) << p;
        EXPECT_LE(readers[p].frames, kFramesPerPort) << p;
        EXPECT_EQ(pollers[p].wrongStates, 0) << p;
        EXPECT_EQ(pollers[p].otherErrors, 0) << p;
        EXPECT_GE(pollers[p].polls.load(), 3) << p;
        frames += readers[p].frames;
    }
    // Only frames taken by requests that were cancelled as they completed may
    // be missing.
    EXPECT_GT(frames, kPorts * kFramesPerPort / 2);
    for (int p = 0; p < kPorts; ++p) EXPECT_GE(busLoadEntry(p), 1.0) << p;
}

}  // namespace
