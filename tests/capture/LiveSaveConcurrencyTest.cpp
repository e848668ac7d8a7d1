// A save of a running capture onto a target slower than the traffic: the
// file holds every frame stored from Save to Stop, once and in order, also
// when the ring overwrites them before the save took them or a new capture
// clears and refills the store while the stopped save still writes. Frames
// that even what the store keeps aside cannot hold are reported with their
// number. An abandon stops the writes at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "capture/LogProducer.h"
#include "capture/MessageStore.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/NumberedFrames.h"
#include "tests/support/SaveReports.h"
#include "tests/support/SlowTarget.h"
#include "tests/support/TempDir.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Adds frames whose time stamps count from..to-1; returns their log text.
std::string addFrames(MessageStore& store, uint32_t from, uint32_t to) {
    for (uint32_t seq = from; seq < to; ++seq) store.add(numberedFrame(seq));
    return numberedLines(from, to);
}

// Stop, then at once a new capture clears the store and fills it past its
// ring, with a clear in the middle, while the stopped save still writes the
// first one to a slow target.
TEST(LiveSave, AStoppedSaveHoldsExactlyItsRunWhileTheNextOneFillsTheStore) {
    TempDir dir;
    const std::string path = dir.file("first-run.log");
    auto target = std::make_shared<SlowTarget>();
    target->perPage = milliseconds(2);
    MessageStore store(50000);
    RecordingEvents events;
    LogProducer writer(store, &events, path, true, callsTo(target));
    std::string firstRun;
    std::thread reader([&] {
        for (uint32_t seq = 0; seq < 20000; seq += 500) {
            firstRun += addFrames(store, seq, seq + 500);
            std::this_thread::sleep_for(milliseconds(2));
        }
    });
    reader.join();  // as Stop does: readers first, then the writer
    writer.stop();
    ASSERT_TRUE(target->waitWrites(10, milliseconds(10000)));
    std::thread next([&] {
        store.clear();
        addFrames(store, 1000000, 1060000);
        store.clear();
        addFrames(store, 2000000, 2060000);
    });
    next.join();
    ASSERT_LT(target->writesMade().size() * 4096, firstRun.size())
        << "the target was not slow enough for the next run to catch the save";
    writer.wait();
    EXPECT_TRUE(readWholeFile(path) == firstRun) << "the file is not exactly the first run";
    EXPECT_TRUE(events.errors().empty());
}

// The target takes nothing while the capture stores more than the ring
// holds: the frames pushed out before the save took them are kept aside, up
// to as many as the ring holds. Past that the oldest kept go, and the report
// names the file and their number.
TEST(LiveSave, FramesOverwrittenBeforeTheSaveTookThemAreKeptOrCounted) {
    constexpr uint32_t kRing = 10000;
    const struct {
        const char* name;
        uint32_t stored;
        bool allKept;
    } cases[] = {{"within what can be kept", 23000, true}, {"more than can be kept", 48000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("held.log");
        auto target = std::make_shared<SlowTarget>();
        target->hold();
        MessageStore store(kRing);
        RecordingEvents events;
        std::string text = addFrames(store, 0, 8192);
        LogProducer writer(store, &events, path, true, callsTo(target));
        ASSERT_TRUE(target->waitWrites(1, milliseconds(10000)));
        std::this_thread::sleep_for(milliseconds(200));  // the writer waits on the target
        std::thread reader([&] { text += addFrames(store, 8192, c.stored); });
        reader.join();
        writer.stop();
        target->release();
        writer.wait();

        const std::vector<uint32_t> stamps = stampsOf(readWholeFile(path));
        for (size_t i = 1; i < stamps.size(); ++i)
            ASSERT_LT(stamps[i - 1], stamps[i]) << "doubled or out of order at line " << i;
        ASSERT_FALSE(stamps.empty());
        EXPECT_EQ(stamps.back(), c.stored - 1) << "the end of the capture is missing";
        if (c.allKept) {
            EXPECT_TRUE(readWholeFile(path) == text);
            EXPECT_TRUE(events.errors().empty());
        } else {
            EXPECT_GE(stamps.size(), 2 * kRing) << "fewer kept aside than the ring holds";
            EXPECT_EQ(events.errors(),
                      std::vector<std::string>{missingReport(path, c.stored - stamps.size())});
        }
    }
}

// Writes that return quickly: once abandon() has returned, no write begins
// but the one whose turn the abandon just missed.
TEST(LiveSave, AnAbandonIsHeardBeforeTheNextWrite) {
    TempDir dir;
    const std::string path = dir.file("abandoned.log");
    auto target = std::make_shared<SlowTarget>();
    target->perPage = milliseconds(1);
    MessageStore store(100000);
    RecordingEvents events;
    const std::string text = addFrames(store, 0, 40000);
    LogProducer writer(store, &events, path, false, callsTo(target));
    ASSERT_TRUE(target->waitWrites(50, milliseconds(10000)));
    writer.abandon();
    const Clock::time_point abandoned = Clock::now();
    writer.wait();
    EXPECT_LE(target->writesStartedAfter(abandoned), 1);
    EXPECT_EQ(events.errors(), std::vector<std::string>{abandonedReport(path)});
    const std::string got = readWholeFile(path);
    EXPECT_LT(got.size(), text.size());
    EXPECT_EQ(text.compare(0, got.size(), got), 0) << "the file is not a prefix of the save";
}

}  // namespace
