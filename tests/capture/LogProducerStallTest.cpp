// A save whose file stops taking text: a FIFO whose reader holds it open and
// does not read, one whose reader goes away, a file system that stops
// answering. A stop never waits on a write that makes no progress, and never
// cuts short one that does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "capture/LogLineFormat.h"
#include "capture/LogProducer.h"
#include "capture/MessageStore.h"
#include "tests/capture/MessageStoreTestAccess.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/FrozenFileSystem.h"
#include "tests/support/HeldFifo.h"
#include "tests/support/SaveReports.h"
#include "tests/support/TempDir.h"

namespace {

CanFrame numbered(uint32_t n) {
    CanFrame f;
    f.setType(0);
    f.setLength(4);
    f.timestamp = n;
    f.id = 0x100 + n % 0x80;
    for (int i = 0; i < 4; ++i) f.data[i] = static_cast<uint8_t>(n >> (8 * i));
    return f;
}

// Stores frames first to first + count - 1; returns their log text.
std::string storeFrames(MessageStore& store, uint32_t first, uint32_t count) {
    std::string text;
    char line[kMaxLogLineSize];
    for (uint32_t n = first; n < first + count; ++n) {
        store.add(numbered(n));
        text.append(line, formatLogLine(numbered(n), line));
    }
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Megabytes of text: far more than a FIFO holds.
constexpr uint32_t kManyFrames = 60000;

// A one-shot save of megabytes into a FIFO that the test holds.
class SaveIntoFifo : public ::testing::Test {
protected:
    SaveIntoFifo() : path(dir.file("held.log")), fifo(path), store(kManyFrames) {
        saved = storeFrames(store, 0, kManyFrames);
    }
    void SetUp() override { ASSERT_TRUE(fifo.ok()); }

    TempDir dir;
    const std::string path;
    HeldFifo fifo;
    MessageStore store;
    std::string saved;  // the text of the frames stored
    RecordingEvents events;
};

TEST_F(SaveIntoFifo, AStopGivesUpAFifoThatIsNotReadAndReleasesWhatTheSaveKeptAside) {
    LogProducer writer(store, &events, path, false);
    // The ring turns over: the store keeps the frames of the save aside.
    storeFrames(store, kManyFrames, kManyFrames);
    ASSERT_EQ(MessageStoreTestAccess::snapshotCount(store), 1u);
    // Without a stop a save that waits is left to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(events.writerStopped(), 0);

    writer.stop();
    writer.wait();
    EXPECT_FALSE(fifo.released()) << "the writer waited for the FIFO's reader";
    EXPECT_EQ(events.writerStopped(), 1);
    EXPECT_EQ(events.errors(), std::vector<std::string>{givenUpReport(path)});
    EXPECT_EQ(MessageStoreTestAccess::snapshotCount(store), 0u);
    // The file was closed: its reader finds the end after what got through.
    bool ended = false;
    const std::string got = fifo.readToEnd(ended);
    EXPECT_TRUE(ended);
    EXPECT_LT(got.size(), saved.size());
    EXPECT_TRUE(startsWith(saved, got));
}

TEST_F(SaveIntoFifo, AStopDoesNotCutShortASaveThatProgressesSlowly) {
    LogProducer writer(store, &events, path, false);
    writer.stop();
    // A few kilobytes at a time with pauses: seconds in all, but never a
    // second without progress.
    bool ended = false;
    const std::string got = fifo.readToEnd(ended, std::chrono::seconds(60), 1 << 15,
                                           std::chrono::milliseconds(20));
    writer.wait();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(got == saved) << got.size() << " of " << saved.size() << " bytes";
    EXPECT_TRUE(events.errors().empty());
    EXPECT_EQ(events.writerStopped(), 1);
}

TEST_F(SaveIntoFifo, AReaderThatGoesAwayFailsTheSaveAndNothingElse) {
    LogProducer writer(store, &events, path, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fifo.close();
    writer.wait();
    EXPECT_EQ(events.errors(), std::vector<std::string>{writeErrorReport(path)});
    EXPECT_EQ(events.writerStopped(), 1);
}

// Writes to a frozen file system wait inside the system, where no poll or
// signal reaches them.
TEST(LogProducerStall, AStopGivesUpAFileSystemThatStopsAnswering) {
    FrozenFileSystem fs;
    if (!fs.available()) GTEST_SKIP() << "no file system to freeze here: " << fs.whyNot();
    const std::string path = fs.file("capture.log");
    MessageStore store(kManyFrames);
    RecordingEvents events;
    LogProducer writer(store, &events, path, true);
    ASSERT_TRUE(fs.freeze()) << fs.whyNot();
    storeFrames(store, 0, 1000);
    // Thaws after a while, so that a writer that waits fails the test
    // instead of holding it.
    std::atomic<bool> stopped{false};
    bool thawedByWatchdog = false;
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !stopped; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stopped) thawedByWatchdog = fs.thaw();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a pass has begun to write
    writer.stop();
    writer.wait();
    stopped = true;
    watchdog.join();
    EXPECT_FALSE(thawedByWatchdog) << "the writer waited for the file system";
    EXPECT_TRUE(fs.thaw());
    EXPECT_EQ(events.writerStopped(), 1);
    EXPECT_EQ(events.errors(), std::vector<std::string>{givenUpReport(path)});
}

}  // namespace
