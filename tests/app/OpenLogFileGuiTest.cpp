// File > Open and File > Save through the window's own file dialogs, for
// names that are not UTF-8 or hold a character that looks like a stand-in for
// a stray byte, and File > Open of a FIFO, whose open must not hold the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "capture/FileNames.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FileDialogUser.h"
#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"

namespace {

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

// Two folders side by side whose names differ only in that the chosen one
// holds U+100041, valid UTF-8, where the decoy has the "A" that the character
// would stand for if it were taken for a stray byte. Each holds an a.log.
class LookAlikeFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directory(chosen));
        ASSERT_TRUE(std::filesystem::create_directory(decoy));
        writeLogFile(chosen + "/a.log", 10);
        writeLogFile(decoy + "/a.log", 3);
        decoyBytes = readWholeFile(decoy + "/a.log");
    }
    // A File command whose file dialog a user answers from inside the chosen
    // folder.
    void throughTheDialog(int command, const std::string& typedName = "") {
        fx.frame->chooseFile = fx.windowChooseFile;
        InDirectory there(chosen);
        FileDialogUser user(typedName);
        fx.command(command);
    }
    // The frames stored after File > Open of path, given without a dialog.
    int framesOpened(const std::string& path) {
        fx.frame->chooseFile = [path](bool) { return fileNameFromBytes(path); };
        fx.command(wxID_OPEN);
        return fx.waitUntilIdle() ? fx.core.store()->getRange(nullptr, nullptr) : -1;
    }
    void expectTheDecoyUntouched() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(decoy))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"a.log"});
        EXPECT_EQ(readWholeFile(decoy + "/a.log"), decoyBytes);
    }

    TempDir dir;
    const std::string chosen = dir.file("d_\xF4\x80\x81\x81");
    const std::string decoy = dir.file("d_A");
    std::string decoyBytes;
    FrameFixture fx;
};

TEST_F(LookAlikeFolders, TheOpenDialogReadsTheChosenFile) {
    throughTheDialog(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 10);
    EXPECT_TRUE(fx.events.errors().empty());
}

TEST_F(LookAlikeFolders, TheSaveDialogWritesTheChosenFile) {
    // A new file, and one that is there, which the dialog asks to replace.
    const char* const names[] = {"b.log", "a.log"};
    writeLogFile(dir.file("source.log"), 7);
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(framesOpened(dir.file("source.log")), 7);
        throughTheDialog(wxID_SAVE, name);
        ASSERT_TRUE(fx.waitUntilIdle());
        EXPECT_TRUE(fx.messages.empty());
        EXPECT_TRUE(fx.events.errors().empty());
        expectTheDecoyUntouched();
        EXPECT_EQ(framesOpened(chosen + "/" + name), 7);
    }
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
