// File > Open of a log file whose path is not UTF-8, chosen in the window's
// own file dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "app/MainFrame.h"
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

}  // namespace
