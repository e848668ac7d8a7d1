// File > Open of a log file whose path is not UTF-8, chosen in the window's
// own file dialog, and of a FIFO, whose open must not hold the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"

namespace {

// Accepts the file that the next file dialog shows selected, as a user does:
// with the pointer over the dialog (at the screen's centre), Enter. A dialog
// still open a few seconds later is cancelled with Escape, so that nothing
// waits for a person.
class FileDialogUser {
public:
    FileDialogUser() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        timer_.Start(100);
    }

private:
    void tick() {
        ++ticks_;
        wxUIActionSimulator user;
        if (ticks_ == 15) {
            int width = 0, height = 0;
            wxDisplaySize(&width, &height);
            user.MouseMove(width / 2, height / 2);
            user.Char(WXK_RETURN);
        } else if (ticks_ == 60) {
            ADD_FAILURE() << "the file dialog did not accept the file";
            user.Char(WXK_ESCAPE);
        }
    }

    wxTimer timer_;
    int ticks_ = 0;
};

// The process's directory for a while: the window's file dialog opens there.
class InDirectory {
public:
    explicit InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~InDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(OpenLogFile, TheDialogOpensAFileWhosePathIsNotUTF8) {
    // The directory's name has the stray bytes: the dialog's filter matches
    // the file's own name, so the dialog shows the file, and selects it as
    // the only one there.
    TempDir dir;
    const std::string folder = dir.file("d_\xff\xfe");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    writeLogFile(folder + "/a.log", 10);
    FrameFixture fx;
    fx.frame->chooseFile = fx.windowChooseFile;
    {
        InDirectory there(folder);
        FileDialogUser user;
        fx.command(wxID_OPEN);
    }
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 10);
    EXPECT_TRUE(fx.events.errors().empty());
}

TEST(OpenLogFile, AFifoOpensWithoutHoldingTheWindowAndIsReadUntilItsWriterCloses) {
    TempDir dir;
    const std::string fifo = dir.file("f.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FrameFixture fx;
    FifoWatchdog watchdog(fifo);
    fx.nextPath = fifo;
    fx.command(wxID_OPEN);
    EXPECT_FALSE(watchdog.fired()) << "the open waited for a writer";
    EXPECT_TRUE(fx.toolEnabled(ID_STOP_CMD));
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "the FIFO is not open to read";
    const std::string text = "5 CAN1: 0x181 - 1 2\n6 CAN1: 0x182 -\n";
    EXPECT_EQ(::write(writer, text.data(), text.size()), ssize_t(text.size()));
    ::close(writer);
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 2);
    EXPECT_TRUE(fx.events.errors().empty());
}

}  // namespace
