// Update Firmware and Reset of the hardware dialog against the simulator,
// with the real progress dialog, and the real file dialog that chooses the
// firmware file.
#include <wx/progdlg.h>

#include <filesystem>

#include "capture/DraveloError.h"
#include "capture/FileNames.h"
#include "card/CanIntf.h"
#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"
#include "tests/support/FirmwareFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FileDialogUser.h"
#include "tests/tools/ConfigDialogFixture.h"

namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// The progress dialog has no parent, so it is found among the top-level windows. The result is
// nullptr once it is gone.
wxGenericProgressDialog* progressDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxGenericProgressDialog*>(w)) return p;
    return nullptr;
}

class FirmwareUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fx.dialog);
        // Every test starts with the dialog shown and card 1's node selected; Update Firmware and
        // Reset act on that card.
        fx.dialog->Show(true);
        fx.select(1, -1);
    }
    // A file for the simulated card: image 1 starts with the version word.
    wxString writeFile(uint32_t version, bool corrupt = false) {
        // The version is written most significant byte first, so 0x00040000 puts 00 04 00 00 in
        // the first four bytes.
        Bytes image1 = countingBytes(600);
        for (int i = 0; i < 4; ++i) image1[i] = static_cast<uint8_t>(version >> (24 - 8 * i));
        Bytes bytes =
            makeFirmwareFile(version, {image1, countingBytes(300), countingBytes(40)}, false);
        // One flipped byte makes the file's own CRC check fail before anything is sent to the
        // card.
        if (corrupt) bytes[100] ^= 0xFF;
        writeWholeFile(dir.file("card.zfk"), std::string(bytes.begin(), bytes.end()));
        return dir.file("card.zfk");
    }
    uint32_t versionWord(int card) {
        // Port 2*card is the card's first port. The card-info command leaves the version word in
        // word 2 of the buffer.
        CanIntf port(2 * card);
        uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_CARD_INFO)};
        port.command(buffer);
        return buffer[2];
    }
    void updateFirmware() { fx.command(wxEVT_BUTTON, ID_UPDATE_FIRMWARE); }

    ConfigDialogFixture fx{2};
    TempDir dir;
};

TEST_F(FirmwareUpdate, UpdatesTheSelectedCardUnderAnAppModalProgressDialog) {
    fx.nextFile = writeFile(0x00040000);
    // A single failed verification causes exactly one retry pause, and onPause looks at the
    // windows during it.
    ASSERT_EQ(fx.sim.control("card 1 badverify 1"), "ok");  // one pause to look around in
    struct Seen {
        bool dialog = false, timerRunning = true, frameEnabled = true;
        std::string title, message;
        int range = 0;
        wxWindow* parent = nullptr;
    } seen;
    // This runs inside the pause hook while the update is still in progress, so it sees the
    // progress dialog and the disabled windows.
    fx.onPause = [&] {
        wxGenericProgressDialog* p = progressDialog();
        seen.dialog = p && p->IsShown();
        if (!p) return;
        seen.title = p->GetTitle().ToStdString();
        seen.message = p->GetMessage().ToStdString();
        seen.range = p->GetRange();
        seen.parent = p->GetParent();
        seen.timerRunning = fx.timerRunning();
        seen.frameEnabled = fx.frame->IsEnabled() && fx.dialog->IsEnabled();
    };
    updateFirmware();

    EXPECT_TRUE(seen.dialog);
    EXPECT_EQ(seen.title, "Firmware download");
    EXPECT_EQ(seen.message, "CRC check failed, retrying");
    // 600+300+40 image bytes plus 100 make a range of 1040.
    EXPECT_EQ(seen.range, 600 + 300 + 40 + 100);
    // With no parent, the dialog blocks the main frame and the hardware dialog alike.
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_FALSE(seen.timerRunning);
    EXPECT_FALSE(seen.frameEnabled);  // app-modal: nothing else takes input

    // One failed verification gives one 2000 ms pause, and the retry then succeeds.
    EXPECT_EQ(fx.pauses, std::vector<int>{2000});
    EXPECT_EQ(versionWord(1), 0x00040000u);
    // Card 0 keeps the version it started with.
    EXPECT_EQ(versionWord(0), 0x00010000u);  // only the selected card
    // The update posts Stop exactly once.
    EXPECT_EQ(fx.stops, 1);
    EXPECT_TRUE(fx.messages.empty());
    EXPECT_TRUE(fx.timerRunning());
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_TRUE(fx.frame->IsEnabled());
}

TEST_F(FirmwareUpdate, AFailedUploadIsReportedAndRefreshingGoesOn) {
    fx.nextFile = writeFile(0x00040000);
    // With this setting every verification fails. The test expects eleven 2000 ms pauses and a
    // message naming ten failures.
    ASSERT_EQ(fx.sim.control("card 1 badverify 0xFFFFFFFF"), "ok");
    updateFirmware();
    EXPECT_EQ(fx.messages,
              (Messages{{"Error, unable to upload firmware to card: image 1 failed 10 times (CRC "
                         "check failed). The card was not reset; run Update Firmware again.",
                         "Message"}}));
    EXPECT_EQ(fx.pauses, std::vector<int>(11, 2000));
    EXPECT_TRUE(fx.timerRunning());
    EXPECT_EQ(progressDialog(), nullptr);
    // After the failure, the card still reports its old version.
    EXPECT_EQ(versionWord(1), 0x00010000u);
    // The card's values come back on the next refresh.
    ASSERT_EQ(fx.sim.control("card 1 serial 77"), "ok");
    fx.tick();
    EXPECT_EQ(fx.cardValues()[1], "77");
}

TEST_F(FirmwareUpdate, RefusalsBeforeTheDownload) {
    // Device 2 is card 1's first port. If its request count is unchanged at the end, no refusal
    // reached the card.
    const long long before = fx.sim.show(2, "requests");
    // Cancelled file dialog: no Stop, nothing at all.
    fx.nextFile = "";
    updateFirmware();
    // An empty file name counts as cancelling. The file hook is asked once, and nothing else
    // happens.
    EXPECT_EQ(fx.filesAsked, 1);
    EXPECT_EQ(fx.stops, 0);
    EXPECT_TRUE(fx.messages.empty());

    const struct {
        wxString path;
        std::string text;
    } cases[] = {
        {writeFile(0x00040000, true), "File CRC doesn't match.  File may be corrupted"},
        {dir.file("none.zfk"), "Unable to open file " + dir.file("none.zfk") + " for reading"},
    };
    for (const auto& c : cases) {
        fx.messages.clear();
        fx.nextFile = c.path;
        updateFirmware();
        EXPECT_EQ(fx.messages, (Messages{{c.text, "Message"}}));
        EXPECT_TRUE(fx.timerRunning());
    }
    // Only the two refused files added Stops; the cancel added none.
    EXPECT_EQ(fx.stops, 2);  // Stop goes before the file is loaded
    EXPECT_EQ(fx.sim.show(2, "requests"), before);
}

TEST_F(FirmwareUpdate, ACardThatCannotBeOpenedIsReported) {
    fx.nextFile = writeFile(0x00040000);
    // Card 1's device is gone. The open failure reaches the message hook, and refreshing
    // continues.
    ASSERT_EQ(fx.sim.control("vanish 2"), "ok");
    updateFirmware();
    EXPECT_EQ(fx.messages,
              (Messages{{"Unable to open CAN device \\\\.\\queltacan01\\0", "Message"}}));
    EXPECT_TRUE(fx.timerRunning());
}

TEST_F(FirmwareUpdate, ResetClosesTheCardsPortsAndReportsAFailure) {
    // Device 3 is card 1's second port. The Reset below must close it, so the simulator reports it
    // as not open.
    CanIntf capture(3);
    capture.open();
    fx.command(wxEVT_BUTTON, ID_RESET_CARD);
    EXPECT_EQ(fx.sim.show(3, "open"), 0);
    EXPECT_EQ(fx.stops, 1);
    EXPECT_TRUE(fx.messages.empty());

    // Once the simulator is told to fail, the Reset failure is reported as a busy card.
    ASSERT_EQ(fx.sim.control("fail 2 5"), "ok");
    fx.command(wxEVT_BUTTON, ID_RESET_CARD);
    EXPECT_EQ(fx.messages, (Messages{{"CAN card busy error", "Message"}}));
    EXPECT_TRUE(fx.timerRunning());
}

// This drives the dialog's real file dialog, saved by the fixture before it replaced the hook.
// fileNameBytes yields the raw path bytes, so folder names that are not valid UTF-8 compare byte
// for byte.
TEST(FirmwareFileDialog, GivesTheBytesOfTheChosenFile) {
    // Each folder holds one card.zfk, which the dialog selects as the only
    // file there. U+100041 is valid UTF-8: beside it stands the folder whose
    // "A" the character would be taken for as a stand-in for a stray byte.
    TempDir dir;
    const struct {
        const char* what;
        std::string folder;
    } cases[] = {
        {"not UTF-8", dir.file("f_\xff\xfe")},
        {"U+100041 beside f_A", dir.file("f_\xF4\x80\x81\x81")},
    };
    // f_A holds its own card.zfk, so a path that wrongly lands there would still find a file.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("f_A")));
    writeWholeFile(dir.file("f_A/card.zfk"), "decoy");
    ConfigDialogFixture fx{1};
    ASSERT_TRUE(fx.dialog);
    fx.dialog->Show(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(std::filesystem::create_directory(c.folder));
        writeWholeFile(c.folder + "/card.zfk", "chosen");
        InDirectory there(c.folder);
        FileDialogUser user;
        // Both folders must be named exactly, byte for byte; a path that ends up in f_A fails this
        // check.
        EXPECT_EQ(fileNameBytes(fx.windowChooseFirmwareFile()), c.folder + "/card.zfk");
    }
}

}  // namespace
