// Play and Stop of the main window with the hardware dialog over the
// simulator: the refusals, the ports and rates the dialog gives, frames into
// the list, the bus load back in the dialog's port panel, Save while
// capturing, and the Stop that a firmware update posts.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stattext.h>

#include <fstream>
#include <string>

#include "app/MainFrame.h"
#include "capture/ReadManager.h"
#include "tests/capture/CardCaptureSupport.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/FirmwareFiles.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"
#include "tools/CardTreeItem.h"
#include "tools/ConfigDialog.h"

namespace {

const char* const kNoCard =
    "No CAN cards found in system.  Please confirm that the hardware and drivers are installed "
    "properly and try again.";
const char* const kNoPort =
    "Please select at least one port to monitor.\nSelect ports from the Tools->CAN Hardware dialog "
    "box.";

// The simulator first, so that it outlives the window and its readers.
class Play : public ::testing::Test {
protected:
    Play(int cards, const std::vector<std::string>& simArgs = {})
        : sim(cards, simArgs), fx(2, 200000) {}

    void SetUp() override {
        ASSERT_TRUE(sim.ready()) << sim.error();
        dialog = new ConfigDialog(fx.frame, ID_CONFIG_DIALOG, "CAN Hardware Configuration");
        dialog->hooks.showMessage = [this](const wxString& text, const wxString&) {
            dialogMessages.push_back(text.ToStdString());
        };
        fx.frame->setHardwareDialog(dialog);
    }

    // The tree node of a card's port (0 or 1).
    wxTreeItemId portNode(int card, int port) {
        wxTreeCtrl* tree = static_cast<wxTreeCtrl*>(dialog->FindWindow(ID_CARD_TREE));
        wxTreeItemIdValue c1, c2;
        for (wxTreeItemId n = tree->GetFirstChild(tree->GetRootItem(), c1); n.IsOk();
             n = tree->GetNextChild(tree->GetRootItem(), c1))
            for (wxTreeItemId p = tree->GetFirstChild(n, c2); p.IsOk();
                 p = tree->GetNextChild(n, c2)) {
                auto* item = static_cast<CardTreeItem*>(tree->GetItemData(p));
                if (item->card == card && item->port == port) return p;
            }
        return wxTreeItemId();
    }
    // Chooses a port's rate and monitor flag in the dialog as the user does.
    void choose(int card, int port, int rateIndex, bool monitor) {
        wxTreeCtrl* tree = static_cast<wxTreeCtrl*>(dialog->FindWindow(ID_CARD_TREE));
        tree->SelectItem(portNode(card, port));
        send(wxEVT_COMBOBOX, ID_BIT_RATE_COMBO, rateIndex);
        send(wxEVT_CHECKBOX, ID_MONITOR_CHECK, monitor);
    }
    void send(wxEventType type, int id, int value) {
        wxCommandEvent event(type, id);
        event.SetInt(value);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    bool capturing() { return !fx.toolEnabled(ID_PLAY) && fx.toolEnabled(ID_STOP_CMD); }

    SimProcess sim;
    FrameFixture fx;
    ConfigDialog* dialog = nullptr;
    std::vector<std::string> dialogMessages;
};

class PlayWithoutCards : public Play {
protected:
    PlayWithoutCards() : Play(0) {}
};

class PlayWithTwoCards : public Play {
protected:
    PlayWithTwoCards() : Play(2, {"--traffic", "3:flood"}) {}
};

TEST_F(PlayWithoutCards, ReportsNoCardAndTheHardwareCommandRefusesToShow) {
    fx.core.store()->add(CanFrame());
    fx.command(ID_PLAY);
    ASSERT_EQ(fx.messages.size(), 1u);
    EXPECT_EQ(fx.messages[0].text, kNoCard);
    EXPECT_EQ(fx.messages[0].caption, "Message");
    EXPECT_FALSE(fx.messages[0].onTheFrame);
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 1);

    EXPECT_TRUE(fx.menuEnabled(ID_HARDWARE));
    fx.command(ID_HARDWARE);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialogMessages, std::vector<std::string>{"No CAN cards found in system"});
}

TEST_F(PlayWithTwoCards, RefusesWhenNoPortIsMonitored) {
    fx.command(ID_HARDWARE);
    EXPECT_TRUE(dialog->IsShown());
    choose(0, 0, 0, false);
    fx.core.store()->add(CanFrame());
    fx.command(ID_PLAY);
    ASSERT_EQ(fx.messages.size(), 1u);
    EXPECT_EQ(fx.messages[0].text, kNoPort);
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 1);
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
}

TEST_F(PlayWithTwoCards, CapturesFromTheChosenPortsAtTheirRatesUntilStop) {
    TempDir dir;
    fx.command(ID_HARDWARE);
    choose(0, 0, 2, true);  // port 0 at 500,000 bit/s
    choose(1, 1, 4, true);  // port 3 at 125,000 bit/s, where the flood runs
    fx.core.store()->add(CanFrame());
    fx.command(ID_PLAY);

    EXPECT_TRUE(fx.messages.empty());
    EXPECT_TRUE(capturing());
    EXPECT_FALSE(fx.menuEnabled(ID_DECODER_MENU));
    EXPECT_EQ(fx.core.readManager().readerCount(), 2);
    EXPECT_EQ(sim.show(0, "open"), 1);
    EXPECT_EQ(sim.show(0, "ratecode"), 3);
    EXPECT_EQ(sim.show(3, "open"), 1);
    EXPECT_EQ(sim.show(3, "ratecode"), 5);
    EXPECT_EQ(sim.show(1, "open"), 0);
    EXPECT_EQ(sim.show(2, "open"), 0);

    // Frames reach the store (the frame stored before Play is gone).
    ASSERT_EQ(sim.control(rxLine(0, 2, 0x123, 0, {0xAB, 0xCD})), "ok");
    ASSERT_TRUE(pumpUntil([&] { return fx.core.store()->lastIndex() >= 1000; }, 60000));
    bool sawPort0 = false;
    for (const CanFrame& f : storedFrames(*fx.core.store())) {
        EXPECT_TRUE(f.port == 0 || f.port == 3) << int(f.port);
        sawPort0 |= f.port == 0 && f.id == 0x123 && f.data[1] == 0xCD;
    }
    EXPECT_TRUE(sawPort0);

    // Save while capturing follows the capture until Stop.
    fx.nextPath = dir.file("capture.log");
    fx.command(wxID_SAVE);

    // The dialog's port panel: the flooded bus's load, the rate locked.
    choose(1, 1, 4, true);
    // "Loading:" is the port panel's last value field.
    wxStaticText* load = nullptr;
    for (wxWindow* w : dialog->FindWindow(ID_PORT_PANEL)->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(w)) load = text;
    ASSERT_TRUE(load);
    EXPECT_TRUE(pumpUntil(
        [&] {
            double percent = 0;
            return load->GetLabel().Trim(false).BeforeFirst('%').ToCDouble(&percent) &&
                   percent > 50.0;
        },
        10000))
        << load->GetLabel();
    auto* combo = static_cast<wxComboBox*>(dialog->FindWindow(ID_BIT_RATE_COMBO));
    EXPECT_FALSE(combo->IsEnabled());
    EXPECT_EQ(combo->GetSelection(), 4);

    fx.command(ID_STOP_CMD);
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
    EXPECT_EQ(sim.show(0, "open"), 0);
    EXPECT_EQ(sim.show(3, "open"), 0);
    ASSERT_TRUE(fx.waitUntilIdle());

    // Every stored frame is in the saved file, one line each.
    std::ifstream saved(dir.file("capture.log"));
    int lines = 0;
    for (std::string line; std::getline(saved, line);) ++lines;
    EXPECT_EQ(lines, fx.core.store()->getRange(nullptr, nullptr));
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), fx.core.store()->lastIndex() + 1);
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(combo->IsEnabled());
}

TEST_F(PlayWithTwoCards, APortThatCannotBeOpenedIsReportedAndStopLeadsBackToIdle) {
    choose(1, 0, 0, true);
    ASSERT_EQ(sim.control("vanish 2"), "ok");
    fx.command(ID_PLAY);
    EXPECT_TRUE(capturing());
    EXPECT_EQ(fx.events.errors(),
              std::vector<std::string>{"Error opening CAN port: Unable to open CAN device "
                                       "\\\\.\\queltacan01\\0"});
    EXPECT_EQ(fx.core.readManager().readerCount(), 1);  // port 0 runs
    fx.command(ID_STOP_CMD);
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));
}

// Only card 1's first port monitored, and it is gone: nothing captures, so
// the window is idle again, not waiting for a Stop, and what was stored
// before stays, listed as it was.
TEST_F(PlayWithTwoCards, WhenNoPortOpensTheWindowIsIdleAgain) {
    choose(0, 0, 0, false);
    choose(1, 0, 0, true);
    ASSERT_EQ(sim.control("vanish 2"), "ok");
    storeEarlierCapture(fx, 3);
    fx.command(ID_PLAY);
    const std::string gone =
        "Error opening CAN port: Unable to open CAN device \\\\.\\queltacan01\\0";
    EXPECT_EQ(fx.events.errors(), std::vector<std::string>{gone});
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
    expectEarlierCaptureKept(fx, 3);
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));
    EXPECT_FALSE(fx.toolEnabled(ID_STOP_CMD));
    EXPECT_TRUE(fx.toolEnabled(wxID_OPEN));
    EXPECT_TRUE(fx.menuEnabled(ID_DECODER_MENU));
    // With ports that open, Play captures as usual: the earlier frames go
    // when the first port opens, before anything new is stored, and the
    // port that opens after it clears nothing.
    ClearWatch watch(*fx.core.store(), fx.core.parser());
    choose(0, 0, 0, true);
    choose(1, 1, 4, true);  // port 3, where the flood runs
    fx.command(ID_PLAY);
    EXPECT_TRUE(capturing());
    EXPECT_EQ(fx.core.readManager().readerCount(), 2);
    EXPECT_EQ(fx.events.errors(), (std::vector<std::string>{gone, gone}));
    ASSERT_TRUE(pumpUntil([&] { return fx.core.store()->lastIndex() >= 100; }, 60000));
    fx.command(ID_STOP_CMD);
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));
    EXPECT_EQ(watch.clears(), 1);
    EXPECT_EQ(watch.trackedBeforeLastClear(), 0);
}

TEST_F(PlayWithTwoCards, PortsThatVanishAreReportedAndTheLastOneEndingLeadsBackToIdle) {
    choose(0, 1, 0, true);  // ports 0 (monitored by default) and 1
    fx.command(ID_PLAY);
    ASSERT_TRUE(capturing());
    ASSERT_EQ(fx.core.readManager().readerCount(), 2);

    ASSERT_EQ(sim.control("vanish 0"), "ok");
    ASSERT_TRUE(pumpUntil([&] { return fx.core.readManager().readerCount() == 1; }, 20000));
    EXPECT_TRUE(capturing());  // port 1 goes on
    ASSERT_EQ(fx.events.errors().size(), 1u);

    ASSERT_EQ(sim.control("vanish 1"), "ok");
    ASSERT_TRUE(pumpUntil([&] { return fx.toolEnabled(ID_PLAY); }, 20000));
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
    const std::vector<std::string> errors = fx.events.errors();
    ASSERT_EQ(errors.size(), 2u);  // once each
    for (const std::string& error : errors)
        EXPECT_EQ(error.rfind("Error reading CAN port: ", 0), 0u) << error;
}

TEST_F(PlayWithTwoCards, AFirmwareUpdateStopsTheCaptureThroughThePostedStop) {
    TempDir dir;
    fx.command(ID_PLAY);  // card 0's first port, as monitored by default
    ASSERT_TRUE(capturing());
    // The default hook posts Stop to the dialog's parent, the main window.
    Bytes image1 = countingBytes(64);
    image1[0] = 0;
    image1[1] = 3;
    image1[2] = image1[3] = 0;
    const Bytes file = makeFirmwareFile(0x00030000, {image1, countingBytes(8)}, false);
    writeWholeFile(dir.file("f.zfk"), std::string(file.begin(), file.end()));
    dialog->hooks.chooseFirmwareFile = [&] { return wxString(dir.file("f.zfk")); };
    dialog->hooks.pause = [](int) {};
    wxTreeCtrl* tree = static_cast<wxTreeCtrl*>(dialog->FindWindow(ID_CARD_TREE));
    wxTreeItemIdValue cookie;
    tree->SelectItem(tree->GetFirstChild(tree->GetRootItem(), cookie));  // card 0
    send(wxEVT_BUTTON, ID_UPDATE_FIRMWARE, 0);
    ASSERT_TRUE(pumpUntil([&] { return fx.toolEnabled(ID_PLAY); }));
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
    EXPECT_TRUE(dialogMessages.empty());
    EXPECT_NE(sim.control("firmware 0").find("downloads=1"), std::string::npos);
}

}  // namespace
