// A save into a FIFO whose reader holds it open and does not read: closing
// the window and Stop never wait on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/MainFrame.h"
#include "tests/support/HeldFifo.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"

namespace {

// Megabytes of text: far more than a FIFO holds.
constexpr int kManyFrames = 60000;

void storeFrames(FrameFixture& fx, int count) {
    CanFrame frame;
    frame.setLength(8);
    for (int i = 0; i < count; ++i) {
        frame.timestamp = static_cast<uint32_t>(i);
        frame.id = 0x180 + i % 64;
        fx.core.store()->add(frame);
    }
}

TEST(SaveStall, ClosingTheWindowDoesNotWaitForASaveThatIsNotRead) {
    TempDir dir;
    const std::string path = dir.file("held.log");
    HeldFifo fifo(path);
    ASSERT_TRUE(fifo.ok());
    FrameFixture fx;
    storeFrames(fx, kManyFrames);
    fx.nextPath = path;
    fx.command(wxID_SAVE);
    ASSERT_TRUE(fx.frame->hasLogWriter());
    pumpEvents(300);  // the FIFO is full and the writer waits
    fx.close();
    EXPECT_TRUE(fx.frameGone);
    EXPECT_FALSE(fifo.released()) << "the close waited for the FIFO's reader";
    bool ended = false;
    fifo.readToEnd(ended);
    EXPECT_TRUE(ended) << "the file was left open";
}

TEST(SaveStall, StopEndsACaptureSaveThatIsNotReadAndReportsIt) {
    TempDir dir;
    // A log read from a FIFO with no writer yet keeps the window in its run
    // state until Stop.
    const std::string input = dir.file("input.log");
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    const std::string path = dir.file("held.log");
    HeldFifo fifo(path);
    ASSERT_TRUE(fifo.ok());
    FrameFixture fx;
    fx.nextPath = input;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.toolEnabled(ID_STOP_CMD));
    storeFrames(fx, kManyFrames);
    fx.nextPath = path;
    fx.command(wxID_SAVE);  // Play is disabled: the writer follows
    ASSERT_TRUE(fx.frame->hasLogWriter());
    pumpEvents(300);
    fx.command(ID_STOP_CMD);
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_FALSE(fifo.released()) << "Stop waited for the FIFO's reader";
    EXPECT_TRUE(fx.toolEnabled(wxID_SAVE));
    EXPECT_EQ(fx.events.errors(), std::vector<std::string>{"Error writing log file: " + path});
    // The frames stay for a save elsewhere.
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), kManyFrames);
}

}  // namespace
