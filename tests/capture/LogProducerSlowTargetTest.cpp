// A save onto a target that is slow but keeps taking data (a network share,
// a slow removable disk, a file system in user space), or whose close takes
// seconds (network file systems send the data then). Neither is cut short
// or reported as failed at a stop; only the program's end or the user may
// stop waiting, and the report then says what became of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/LogFileSink.h"
#include "capture/LogLineFormat.h"
#include "capture/LogProducer.h"
#include "capture/MessageStore.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/SaveReports.h"
#include "tests/support/SlowTarget.h"
#include "tests/support/TempDir.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Stores count frames of 8 bytes (71 bytes a line); returns their log text.
std::string storeFrames(MessageStore& store, uint32_t count) {
    std::string text;
    char line[kMaxLogLineSize];
    for (uint32_t n = 0; n < count; ++n) {
        CanFrame f;
        f.setLength(8);
        f.timestamp = n;
        f.id = 0x180 + n % 64;
        for (int i = 0; i < 8; ++i) f.data[i] = static_cast<uint8_t>(n + i);
        store.add(f);
        text.append(line, formatLogLine(f, line));
    }
    return text;
}

enum class End { Stop, Hurry };

void endWriter(LogProducer& writer, End end) {
    writer.stop();
    if (end == End::Hurry) writer.hurry();
}

class SlowTargetSave : public ::testing::Test {
protected:
    SlowTargetSave() : path(dir.file("saved.log")), target(std::make_shared<SlowTarget>()) {}

    TempDir dir;
    const std::string path;
    std::shared_ptr<SlowTarget> target;
    MessageStore store{100000};
    RecordingEvents events;
};

// 50 KB/s: one batch of the writer takes well over the stall limit in a
// single write of its whole size, but the target never goes a second
// without taking data.
TEST_F(SlowTargetSave, AStopDuringASaveThatProgressesSlowlyWaitsForAllOfIt) {
    const struct {
        bool follow;
        End end;
    } cases[] = {{false, End::Stop}, {true, End::Stop}, {false, End::Hurry}};
    target->perPage = milliseconds(80);
    const std::string saved = storeFrames(store, 1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "follow " << c.follow << ", hurry " << (c.end == End::Hurry));
        RecordingEvents caseEvents;
        LogProducer writer(store, &caseEvents, path, c.follow, callsTo(target));
        std::this_thread::sleep_for(milliseconds(300));  // a write is under way
        endWriter(writer, c.end);
        writer.wait();
        EXPECT_TRUE(caseEvents.errors().empty()) << caseEvents.errors().front();
        EXPECT_EQ(caseEvents.writerStopped(), 1);
        const std::string got = readWholeFile(path);
        EXPECT_TRUE(got == saved) << got.size() << " of " << saved.size() << " bytes";
    }
}

TEST_F(SlowTargetSave, ACloseThatTakesSecondsIsWaitedForAfterAStop) {
    target->closeTakes = milliseconds(2500);
    const std::string saved = storeFrames(store, 3000);
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "follow " << follow);
        RecordingEvents caseEvents;
        LogProducer writer(store, &caseEvents, path, follow, callsTo(target));
        writer.stop();
        writer.wait();
        EXPECT_TRUE(caseEvents.errors().empty()) << caseEvents.errors().front();
        EXPECT_EQ(caseEvents.writerStopped(), 1);
        EXPECT_TRUE(readWholeFile(path) == saved);
    }
}

TEST_F(SlowTargetSave, AnErrorThatTheCloseReturnsIsAWriteError) {
    target->closeFails = true;
    storeFrames(store, 100);
    LogProducer writer(store, &events, path, false, callsTo(target));
    writer.wait();
    EXPECT_EQ(events.errors(), std::vector<std::string>{writeErrorReport(path)});
    EXPECT_EQ(events.writerStopped(), 1);
}

// The program is ending: a close that does not return within the limit is
// not waited for, and the report says that the file may be incomplete.
TEST_F(SlowTargetSave, AHurriedStopDoesNotWaitForASlowCloseAndSaysSo) {
    target->closeTakes = milliseconds(4000);
    storeFrames(store, 100);
    LogProducer writer(store, &events, path, true, callsTo(target));
    const Clock::time_point start = Clock::now();
    endWriter(writer, End::Hurry);
    writer.wait();
    EXPECT_LT(Clock::now() - start, milliseconds(3000)) << "the writer waited for the close";
    EXPECT_EQ(events.errors(), std::vector<std::string>{closeNotAwaitedReport(path)});
    EXPECT_EQ(events.writerStopped(), 1);
    EXPECT_TRUE(target->waitClosed(milliseconds(10000)));
}

TEST_F(SlowTargetSave, AnAbandonedSaveEndsAtOnceAndSaysTheFileIsIncomplete) {
    target->perPage = milliseconds(80);
    const std::string saved = storeFrames(store, 3000);
    LogProducer writer(store, &events, path, false, callsTo(target));
    std::this_thread::sleep_for(milliseconds(300));
    const Clock::time_point start = Clock::now();
    writer.abandon();
    writer.wait();
    const Clock::time_point ended = Clock::now();
    EXPECT_LT(ended - start, milliseconds(1000));
    EXPECT_EQ(events.errors(), std::vector<std::string>{abandonedReport(path)});
    EXPECT_EQ(events.writerStopped(), 1);
    EXPECT_TRUE(target->waitClosed(milliseconds(10000)));
    // Only the write under way when the save was abandoned may end after it.
    EXPECT_EQ(target->writesStartedAfter(ended), 0);
    const std::string got = readWholeFile(path);
    EXPECT_LT(got.size(), saved.size());
    EXPECT_EQ(saved.compare(0, got.size(), got), 0);
}

// A file system that takes one page per request (in user space, many
// network clients) gets one request a page: no write straddles two pages,
// also where a pass of a capture save ended inside one.
TEST_F(SlowTargetSave, EveryWriteStaysWithinOnePageOfTheFile) {
    const std::string first = storeFrames(store, 4000);  // 284,000 bytes
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "follow " << follow);
        target = std::make_shared<SlowTarget>();
        LogProducer writer(store, &events, path, follow, callsTo(target));
        std::string saved = first;
        if (follow) {
            std::this_thread::sleep_for(milliseconds(300));  // a pass ends inside a page
            saved += storeFrames(store, 1000);
            writer.stop();
        }
        writer.wait();
        EXPECT_TRUE(readWholeFile(path) == saved);
        const std::vector<SlowTarget::Write> writes = target->writesMade();
        if (!follow) {
            EXPECT_EQ(writes.size(), (saved.size() + 4095) / 4096);
        }
        for (const SlowTarget::Write& w : writes)
            ASSERT_EQ(w.at / 4096, (w.at + w.size - 1) / 4096)
                << w.size << " bytes at " << w.at << " straddle a page boundary";
    }
}

// A target that took the first megabyte at once (a page cache that fills, a
// share's first burst) and then 50 KB/s, or only a page a second: a stop as
// the slow part begins still gets every byte, wherever in the writer's batch
// the drop falls.
TEST_F(SlowTargetSave, AStopAfterTheTargetSlowsDownWaitsForAllOfIt) {
    const uint64_t batch = 1024 * 71;  // the bytes of one batch of the writer
    const struct {
        const char* where;
        uint64_t fastBytes;
        milliseconds perPage;
    } cases[] = {{"at a batch boundary", 14 * batch, milliseconds(80)},
                 {"inside a batch", 14 * batch + batch / 2, milliseconds(80)},
                 {"a page a second, three pages before the end", 16500 * 71 - 3 * 4096,
                  milliseconds(1000)}};
    const std::string saved = storeFrames(store, 16500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        target = std::make_shared<SlowTarget>();
        target->fastBytes = c.fastBytes;
        target->perPage = c.perPage;
        RecordingEvents caseEvents;
        LogProducer writer(store, &caseEvents, path, false, callsTo(target));
        ASSERT_TRUE(target->waitSlow(milliseconds(10000)));
        std::this_thread::sleep_for(milliseconds(50));
        writer.stop();
        writer.wait();
        EXPECT_TRUE(caseEvents.errors().empty()) << caseEvents.errors().front();
        const std::string got = readWholeFile(path);
        EXPECT_TRUE(got == saved) << got.size() << " of " << saved.size() << " bytes";
    }
}

// The report held for the window is said as things stand when it is shown:
// a close that the program stopped waiting for may have returned by then.
TEST_F(SlowTargetSave, AHeldReportSaysWhatTheCloseCameTo) {
    const struct {
        bool closeFails;
        bool closedFirst;  // the close has returned when the report is taken
        std::string report;
    } cases[] = {{false, true, ""},
                 {true, true, writeErrorReport(path)},
                 {false, false, closeNotAwaitedReport(path)}};
    storeFrames(store, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fails " << c.closeFails << ", closed first "
                                          << c.closedFirst);
        target = std::make_shared<SlowTarget>();
        target->closeTakes = milliseconds(1500);
        target->closeFails = c.closeFails;
        RecordingEvents caseEvents;
        LogProducer writer(store, &caseEvents, path, true, callsTo(target));
        writer.holdReports();
        endWriter(writer, End::Hurry);
        writer.wait();
        if (c.closedFirst) {
            ASSERT_TRUE(target->waitClosed(milliseconds(10000)));
            // The sink notes what the close returned just after it returns.
            std::this_thread::sleep_for(milliseconds(200));
        }
        EXPECT_EQ(writer.takeHeldReport(), c.report);
        EXPECT_TRUE(caseEvents.errors().empty());
        EXPECT_TRUE(target->waitClosed(milliseconds(10000)));
    }
}

}  // namespace
