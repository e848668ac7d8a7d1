// Saves of a running read through the real window, its store and writer,
// with a reader thread storing meanwhile: Clear, a new run after Stop and
// the ring overwriting frames before the save took them lose nothing in
// silence, and a save answered after its run ended is no longer bound to
// the next run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "capture/MessageStore.h"
#include "tests/support/HeldFifo.h"
#include "tests/support/NumberedFrames.h"
#include "tests/support/SaveReports.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"

namespace {

const std::string kSample = DRAVELO_SOURCE_DIR "/samples/plain-can.log";
constexpr int kSampleFrames = 842;

// A log that the window reads from a FIFO while the test writes it: the
// read runs until finish().
class FedLog {
public:
    FedLog(const TempDir& dir) : path(dir.file("fed.log")) {
        made_ = ::mkfifo(path.c_str(), 0600) == 0;
    }
    ~FedLog() { finish(); }

    // The window has the FIFO open to read: the feed can begin.
    bool open() {
        if (made_) fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0;
    }
    // Writes the frames from..to-1 on a thread of its own, a chunk at a
    // time with a pause after each; their text is added to fed.
    void feed(uint32_t from, uint32_t to, uint32_t chunk = 500, int pauseMs = 0) {
        join();
        thread_ = std::thread([this, from, to, chunk, pauseMs] {
            for (uint32_t seq = from; seq < to; seq += chunk) {
                const std::string text = numberedLines(seq, std::min(to, seq + chunk));
                fed += text;
                for (size_t done = 0; done < text.size();) {
                    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
                    if (n <= 0) return;
                    done += static_cast<size_t>(n);
                }
                if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            fedAll = true;
        });
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // The log ends: the window's reader reaches its end.
    void finish() {
        join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    const std::string path;
    std::string fed;  // read once joined
    std::atomic<bool> fedAll{false};

private:
    bool made_ = false;
    int fd_ = -1;
    std::thread thread_;
};

// A window reading the fed log.
struct ReadingWindow {
    explicit ReadingWindow(int32_t capacity = 2000000) : fx(2, capacity), log(dir) {
        fx.nextPath = log.path;
        fx.command(wxID_OPEN);
    }
    bool running() { return log.open() && fx.toolEnabled(ID_STOP_CMD); }
    // Saves into a FIFO that the test reads.
    bool saveInto(HeldFifo& target, const std::string& path) {
        fx.nextPath = path;
        fx.command(wxID_SAVE);
        return target.ok() && fx.frame->hasLogWriter();
    }
    int32_t stored() { return fx.core.store()->getRange(nullptr, nullptr); }

    TempDir dir;
    FrameFixture fx;
    FedLog log;
};

TEST(LiveSave, ClearsDuringASaveOfARunningReadLoseNoFrame) {
    ReadingWindow w;
    ASSERT_TRUE(w.running());
    const std::string out = w.dir.file("saved.log");
    HeldFifo target(out);
    ASSERT_TRUE(w.saveInto(target, out));
    SlowFifoReader reader(target, 1 << 14, std::chrono::milliseconds(20));  // 800 KB/s
    w.log.feed(0, 40000, 500, 10);
    for (int clear = 0; clear < 6; ++clear) {
        pumpEvents(200);
        w.fx.command(ID_CLEAR);
    }
    ASSERT_TRUE(pumpUntil([&] { return w.log.fedAll.load(); }, 60000));
    w.log.finish();
    ASSERT_TRUE(w.fx.waitUntilIdle());
    reader.join();
    EXPECT_TRUE(reader.ended());
    EXPECT_TRUE(reader.text() == w.log.fed)
        << stampsOf(reader.text()).size() << " of 40000 frames saved";
    EXPECT_TRUE(w.fx.events.errors().empty());
    EXPECT_TRUE(w.fx.toolEnabled(wxID_SAVE));
}

// Stop, then at once Open: the window reads the new log while the stopped
// save still writes the first run to a slow target, and the file gets that
// run alone.
TEST(LiveSave, OpenAfterStopDoesNotReachTheStoppedSave) {
    ReadingWindow w;
    ASSERT_TRUE(w.running());
    w.log.feed(0, 40000);
    w.log.join();
    ASSERT_TRUE(pumpUntil([&] { return w.stored() == 40000; }, 60000));
    const std::string out = w.dir.file("saved.log");
    HeldFifo target(out);
    ASSERT_TRUE(w.saveInto(target, out));
    SlowFifoReader reader(target, 1 << 14, std::chrono::milliseconds(20));  // 3.5 s of text
    pumpEvents(300);
    w.fx.command(ID_STOP_CMD);
    w.fx.nextPath = kSample;
    w.fx.command(wxID_OPEN);
    // The window reads the new log while the save goes on.
    ASSERT_TRUE(pumpUntil([&] { return w.fx.toolEnabled(ID_PLAY); }, 60000));
    EXPECT_EQ(w.stored(), kSampleFrames);
    EXPECT_TRUE(w.fx.frame->hasLogWriter()) << "the target was not slow enough to show it";
    ASSERT_TRUE(w.fx.waitUntilIdle());
    reader.join();
    EXPECT_TRUE(reader.text() == w.log.fed) << stampsOf(reader.text()).size() << " frames saved";
    EXPECT_TRUE(w.fx.events.errors().empty());
}

// The target takes nothing until the read has stored six times what the
// ring holds: what the ring held and as much again kept aside reach the
// file, and the report says how many frames the file lacks.
TEST(LiveSave, FramesTheRingOverwroteBeforeTheSaveTookThemAreReported) {
    constexpr int32_t kRing = 5000;
    constexpr uint32_t kFed = 30000;
    ReadingWindow w(kRing);
    ASSERT_TRUE(w.running());
    const std::string out = w.dir.file("saved.log");
    HeldFifo target(out);
    ASSERT_TRUE(w.saveInto(target, out));
    w.log.feed(0, kFed);
    ASSERT_TRUE(
        pumpUntil([&] { return w.fx.core.store()->lastIndex() == int32_t(kFed) - 1; }, 60000));
    SlowFifoReader reader(target, 1 << 16, std::chrono::milliseconds(0));
    w.log.finish();
    ASSERT_TRUE(w.fx.waitUntilIdle());
    reader.join();
    const std::vector<uint32_t> stamps = stampsOf(reader.text());
    ASSERT_GE(stamps.size(), size_t(2 * kRing));
    for (size_t i = 1; i < stamps.size(); ++i)
        ASSERT_LT(stamps[i - 1], stamps[i]) << "doubled or out of order at line " << i;
    EXPECT_EQ(stamps.back(), kFed - 1);
    EXPECT_EQ(w.fx.events.errors(),
              std::vector<std::string>{missingReport(out, kFed - stamps.size())});
}

// The Save dialog is answered after the read it was opened in has ended:
// the save is of what the list holds, it ends by itself, and the next log
// opened stays out of it. Also when the read's end is still on its way to
// the window as the dialog ends.
TEST(LiveSave, ASaveAnsweredAfterItsRunEndedSavesThatRunAlone) {
    for (const bool endSeenInTheDialog : {true, false}) {
        SCOPED_TRACE(endSeenInTheDialog ? "the run ended while the dialog was open"
                                        : "the run's end was still queued");
        ReadingWindow w;
        ASSERT_TRUE(w.running());
        w.log.feed(0, 3000);
        w.log.join();
        ASSERT_TRUE(pumpUntil([&] { return w.stored() == 3000; }, 60000));
        const std::string out = w.dir.file("saved.log");
        w.fx.frame->chooseFile = [&](bool save) {
            if (!save) return w.fx.nextPath;
            w.log.finish();
            if (endSeenInTheDialog)
                EXPECT_TRUE(pumpUntil([&] { return w.fx.toolEnabled(ID_PLAY); }, 10000));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return wxString(out);
        };
        w.fx.command(wxID_SAVE);
        ASSERT_TRUE(w.fx.waitUntilIdle()) << "the save did not end with its run";
        EXPECT_TRUE(w.fx.toolEnabled(wxID_SAVE));
        EXPECT_TRUE(w.fx.menuEnabled(wxID_SAVE));
        w.fx.nextPath = kSample;
        w.fx.command(wxID_OPEN);
        ASSERT_TRUE(w.fx.waitUntilIdle());
        EXPECT_EQ(w.stored(), kSampleFrames);
        EXPECT_TRUE(readWholeFile(out) == w.log.fed)
            << stampsOf(readWholeFile(out)).size() << " lines saved";
        EXPECT_TRUE(w.fx.events.errors().empty());
    }
}

}  // namespace
