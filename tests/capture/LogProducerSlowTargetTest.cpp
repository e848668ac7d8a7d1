// A save onto a target that is slow but keeps taking data (a network share,
// a slow removable disk, a file system in user space), or whose close takes
// seconds (network file systems send the data then). Neither is cut short
// or reported as failed at a stop; only the program's end or the user may
// stop waiting, and the report then says what became of the file.
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "tests/support/TempDir.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Stands in for the file's target. Shared with the calls, which may outlive
// the test when a close is not waited for.
struct SlowTarget {
    milliseconds perPage{0};     // each write takes this per started 4 KiB, then takes all
    milliseconds closeTakes{0};  // the close returns after this
    bool closeFails = false;     // the close reports EIO (after closing)
    std::atomic<int> writes{0};
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;

    // Waits until the file has been closed, for a test that stopped waiting
    // for it.
    bool waitClosed(milliseconds limit) {
        std::unique_lock<std::mutex> locker(lock);
        return changed.wait_for(locker, limit, [this] { return closed; });
    }
};

LogFileCalls callsTo(const std::shared_ptr<SlowTarget>& target) {
    LogFileCalls calls;
    calls.write = [target](int fd, const void* data, size_t size) {
        std::this_thread::sleep_for(target->perPage * static_cast<int>((size + 4095) / 4096));
        ++target->writes;
        return ::write(fd, data, size);
    };
    calls.close = [target](int fd) {
        std::this_thread::sleep_for(target->closeTakes);
        const int result = ::close(fd);
        {
            std::lock_guard<std::mutex> locker(target->lock);
            target->closed = true;
        }
        target->changed.notify_all();
        if (result == 0 && target->closeFails) {
            errno = EIO;
            return -1;
        }
        return result;
    };
    return calls;
}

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
    EXPECT_EQ(events.errors(), std::vector<std::string>{"Error writing log file: " + path});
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
    EXPECT_EQ(events.errors(),
              std::vector<std::string>{"Error writing log file: " + path +
                                       ": the program stopped waiting for the file to be closed; "
                                       "it may be incomplete"});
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
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_EQ(events.errors(),
              std::vector<std::string>{"Error writing log file: " + path +
                                       ": the save was abandoned; the file is incomplete"});
    EXPECT_EQ(events.writerStopped(), 1);
    EXPECT_TRUE(target->waitClosed(milliseconds(10000)));
    const std::string got = readWholeFile(path);
    EXPECT_LT(got.size(), saved.size());
    EXPECT_EQ(saved.compare(0, got.size(), got), 0);
}

// Small writes are for slow targets only: a file that takes data at once
// gets it in large writes, as an ordinary disk should.
TEST_F(SlowTargetSave, AFastTargetGetsLargeWrites) {
    const std::string saved = storeFrames(store, 60000);  // about 4 MB
    LogProducer writer(store, &events, path, false, callsTo(target));
    writer.wait();
    EXPECT_TRUE(readWholeFile(path) == saved);
    EXPECT_LT(target->writes.load(), 200);
}

}  // namespace
