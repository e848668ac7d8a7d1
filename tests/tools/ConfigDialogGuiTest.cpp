// The hardware dialog over the simulator: the tree of cards and ports, the
// monitor flags and bit rates that Play and the analyser read, and the live
// values of the card and port panels.
#include <wx/sizer.h>

#include "card/BusLoadTable.h"
#include "card/CanIntf.h"
#include "tests/tools/ConfigDialogFixture.h"

namespace {

using Texts = std::vector<std::string>;

// Each count gets a fresh fixture, so no dialog or simulator state carries over from one pass to
// the next.
TEST(ConfigDialogTree, OneCardNodeWithTwoPortsPerSimulatedCard) {
    for (int cards : {0, 1, 2}) {
        ConfigDialogFixture fx(cards);
        ASSERT_TRUE(fx.dialog);
        Texts texts;
        std::vector<std::vector<int>> records;
        for (const wxTreeItemId& n : fx.nodes()) {
            texts.push_back(fx.tree()->GetItemText(n).ToStdString());
            const CardTreeItem* r = fx.record(n);
            // Each record is flattened to card, port, monitor flag and bit-rate index, so a whole
            // tree can be compared in one assertion.
            records.push_back({r->card, r->port, r->monitor, r->bitRateIndex});
        }
        Texts expectedTexts;
        std::vector<std::vector<int>> expectedRecords;
        for (int c = 0; c < cards; ++c) {
            expectedTexts.insert(expectedTexts.end(),
                                 {"CARD " + std::to_string(c), "Port 1", "Port 2"});
            // Card nodes carry port -1, only card 0's first port starts monitored, and every index
            // starts at 0. For two cards this gives
            // {0,-1,0,0},{0,0,1,0},{0,1,0,0},{1,-1,0,0},{1,0,0,0},{1,1,0,0}.
            expectedRecords.insert(expectedRecords.end(),
                                   {{c, -1, 0, 0}, {c, 0, c == 0, 0}, {c, 1, 0, 0}});
        }
        EXPECT_EQ(texts, expectedTexts) << cards;
        EXPECT_EQ(records, expectedRecords) << cards;
        // GetCount leaves out the hidden root, so the tree holds exactly three nodes per card, six
        // for two cards.
        EXPECT_EQ(fx.tree()->GetCount(), static_cast<unsigned>(3 * cards));
        if (cards > 0) {
            // Card 0 is selected from the start, so its panel shows first.
            EXPECT_EQ(fx.tree()->GetSelection(), fx.node(0, -1));
            // The selected card node stays collapsed, although its port nodes exist.
            EXPECT_FALSE(fx.tree()->IsExpanded(fx.node(0, -1)));
            EXPECT_TRUE(fx.cardPanel()->IsShown());
            EXPECT_FALSE(fx.portPanel()->IsShown());
        }
        // The refresh timer runs even with zero cards and while the dialog is hidden.
        // NothingIsQueriedWhileHidden checks that such hidden ticks send no requests.
        EXPECT_TRUE(fx.timerRunning());
        EXPECT_FALSE(fx.dialog->IsShown());
    }
}

TEST(ConfigDialogTree, ShowRefusesWithoutACardAndShowsWithOne) {
    ConfigDialogFixture none(0);
    // With no card, Show(true) returns false, and its one message goes through the fixture's
    // showMessage hook instead of a box.
    EXPECT_FALSE(none.dialog->Show(true));
    EXPECT_FALSE(none.dialog->IsShown());
    EXPECT_EQ(none.messages, (std::vector<std::pair<std::string, std::string>>{
                                 {"No CAN cards found in system", "Message"}}));
    // The sentinel 7 proves that a return of 0 also means no entry was written.
    int out[4] = {7, 7, 7, 7};
    EXPECT_EQ(none.dialog->getMonitoredPorts(out, 200), 0);
    EXPECT_EQ(out[0], 7);
    // With no ports, even port 0 has no rate and gives -1.
    EXPECT_EQ(none.dialog->getPortBitRate(0), -1);

    ConfigDialogFixture one(1);
    EXPECT_TRUE(one.dialog->Show(true));
    EXPECT_TRUE(one.dialog->IsShown());
    EXPECT_TRUE(one.messages.empty());
    // OK and Cancel only hide it.
    one.command(wxEVT_BUTTON, wxID_CANCEL);
    EXPECT_FALSE(one.dialog->IsShown());
}

TEST(ConfigDialogTree, TheDialogIsMadeAsDescribed) {
    ConfigDialogFixture fx(1);
    ConfigDialog* d = fx.dialog;
    // The ids are compared as literal numbers, while the fixture builds the dialog from the named
    // constants, so any change to those constants fails here.
    EXPECT_EQ(d->GetId(), 20400);
    EXPECT_EQ(d->GetTitle(), "CAN Hardware Configuration");
    EXPECT_TRUE(d->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(d->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    // A minimum size equal to the size means the dialog was fitted to its sizers and cannot be
    // shrunk below that fit.
    EXPECT_EQ(d->GetMinSize(), d->GetSize());  // fitted, and the fit is the minimum
    EXPECT_EQ(wxString(d->GetClassInfo()->GetClassName()), "ConfigDialog");
    const struct {
        int id;
        const char* label;
        const char* tip;
        bool enabled, shown;
    } buttons[] = {
        {20200, "Update Firmware", "Update the card firmware", true, true},
        {10011, "Update Driver", "Update the device driver", false, true},
        {20202, "Reset", "Reset the CAN card", true, true},
        {20201, "Check Updates", "Check quelta web site for driver/firmware/Dravelo updates", false,
         false},
    };
    // Every button must be a child of the card panel, so the toolkit hides all of them along with
    // that panel whenever a port node is selected.
    for (const auto& b : buttons) {
        wxWindow* w = d->FindWindow(b.id);
        ASSERT_TRUE(w) << b.id;
        EXPECT_EQ(w->GetParent(), fx.cardPanel()) << b.id;
        EXPECT_EQ(w->GetLabel(), b.label);
        EXPECT_EQ(w->GetToolTipText(), b.tip);
        EXPECT_EQ(w->IsThisEnabled(), b.enabled) << b.id;
        EXPECT_EQ(w->IsShown(), b.shown) << b.id;
    }
    // These are the texts the hidden dialog starts with. Later tests tick a shown dialog and see
    // the simulator's values instead.
    EXPECT_EQ(fx.cardValues(), (Texts{"Quelta CAN - rev 1", "123456", "0.0.0", "0.0.0"}));
    EXPECT_EQ(fx.portValues(), (Texts{"0", "0", "0", "Closed", "0"}));
    EXPECT_EQ(fx.combo()->GetId(), 10001);
    // There are eight rate choices. Index 4, 125,000 bps, is the index the later tests choose.
    EXPECT_EQ(fx.combo()->GetCount(), 8u);
    EXPECT_EQ(fx.combo()->GetString(4), "125,000 bps");
    EXPECT_EQ(fx.monitorCheck()->GetId(), 10000);
    EXPECT_EQ(fx.monitorCheck()->GetLabel(), "Monitor");
    EXPECT_EQ(fx.monitorCheck()->GetToolTipText(), "Monitor this port for CAN traffic if selected");
    EXPECT_EQ(fx.tree()->GetId(), 10005);
    EXPECT_EQ(fx.cardPanel()->GetId(), 10007);
    EXPECT_EQ(fx.portPanel()->GetId(), 10009);
    EXPECT_EQ(d->FindWindow(wxID_OK)->GetLabel(), "&OK");
    EXPECT_EQ(d->FindWindow(wxID_CANCEL)->GetLabel(), "&Cancel");
}

TEST(ConfigDialogPorts, MonitoredPortsAndBitRates) {
    ConfigDialogFixture fx(2);
    int out[200];
    std::fill(std::begin(out), std::end(out), 9);
    // getMonitoredPorts writes one entry per port: the port's bit-rate index when it is monitored
    // and -1 when it is not. Two cards give four ports, and port 0 starts monitored at index 0,
    // hence the leading 0. The 9 left at index 4 shows that nothing past the fourth port is
    // written.
    EXPECT_EQ(fx.dialog->getMonitoredPorts(out, 200), 4);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{0, -1, -1, -1, 9}));

    const struct {
        int n, result, written;
    } counts[] = {{1, 1, 1}, {0, 0, 0}, {-3, 0, 0}, {4, 4, 4}};
    for (const auto& c : counts) {
        std::fill(std::begin(out), std::end(out), 9);
        EXPECT_EQ(fx.dialog->getMonitoredPorts(out, c.n), c.result) << c.n;
        // An entry counts as written when it no longer holds the 9 sentinel.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i] != 9, i < c.written) << c.n << " " << i;
    }

    // Card 1's "Port 2" at 125,000 bps, monitored.
    fx.select(1, 1);
    EXPECT_TRUE(fx.portPanel()->IsShown());
    EXPECT_FALSE(fx.cardPanel()->IsShown());
    // The selection travels as the event's int, as a real combo box would send it, and the change
    // lands in the record of the selected port.
    fx.command(wxEVT_COMBOBOX, ID_BIT_RATE_COMBO, 4);
    fx.command(wxEVT_CHECKBOX, ID_MONITOR_CHECK, 1);
    // Card 1's "Port 1": a rate, not monitored.
    fx.select(1, 0);
    EXPECT_FALSE(fx.monitorCheck()->GetValue());
    // This is global port 2, card 1's first port. It gets index 6 but stays unmonitored.
    fx.command(wxEVT_COMBOBOX, ID_BIT_RATE_COMBO, 6);
    // Card 0's "Port 1": no longer monitored.
    fx.select(0, 0);
    // Card 0's first port still has its starting state: monitored, at index 0.
    EXPECT_TRUE(fx.monitorCheck()->GetValue());
    EXPECT_EQ(fx.combo()->GetSelection(), 0);
    fx.command(wxEVT_CHECKBOX, ID_MONITOR_CHECK, 0);

    EXPECT_EQ(fx.dialog->getMonitoredPorts(out, 200), 4);
    // Port 3, card 1's second port, is now the only monitored one, so its entry is its index 4.
    // Port 0 drops to -1 even though its rate is still 0.
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{-1, -1, -1, 4}));
    // Ports are numbered 2*card+port, and the rate is returned whether or not the port is
    // monitored, so port 2 gives 6. Anything outside 0..3 gives -1.
    const int rates[][2] = {{0, 0}, {1, 0}, {2, 6}, {3, 4}, {4, -1}, {-1, -1}, {100, -1}};
    for (const auto& r : rates) EXPECT_EQ(fx.dialog->getPortBitRate(r[0]), r[1]) << r[0];

    // Selecting the port again shows what was chosen.
    fx.select(1, 1);
    // The choices are kept in the node's record, and selecting the node loads the controls back
    // from it.
    EXPECT_EQ(fx.combo()->GetSelection(), 4);
    EXPECT_TRUE(fx.monitorCheck()->GetValue());
}

TEST(ConfigDialogValues, CardPanelShowsTheCardAndUnknownSerial) {
    ConfigDialogFixture fx(2);
    fx.dialog->Show(true);
    const struct {
        const char* serial;
        const char* shown;
    } serials[] = {{"0xFFFFFFFF", "unknown"}, {"0", "0"}, {"4294967294", "4294967294"}};
    fx.select(1, -1);
    for (const auto& s : serials) {
        ASSERT_EQ(fx.sim.control(std::string("card 1 serial ") + s.serial), "ok");
        // Each tick reads the selected card again. Only the serial changes, and the other three
        // texts stay at the card's values.
        fx.tick();
        EXPECT_EQ(fx.cardValues(), (Texts{"HBX-LQR-57 - rev 3", s.shown, "2.01.00", "1.05.00"}));
    }
}

TEST(ConfigDialogValues, PortPanelShowsCountersStateAndLoad) {
    ConfigDialogFixture fx(1);
    fx.dialog->Show(true);
    // Simulator port 1 is card 0's second port, the node selected below. The state values set here
    // appear as the bracketed words in the expected texts.
    ASSERT_EQ(fx.sim.control("port 1 txerrors 3"), "ok");
    ASSERT_EQ(fx.sim.control("port 1 txstate 2"), "ok");
    ASSERT_EQ(fx.sim.control("port 1 rxerrors 255"), "ok");
    ASSERT_EQ(fx.sim.control("port 1 rxstate 3"), "ok");
    const struct {
        double load;
        const char* shown;
    } loads[] = {{12.5, " 12.5%"}, {0.0, "  0.0%"}, {100.0, "100.0%"}, {3.14159, "  3.1%"}};
    fx.select(0, 1);
    for (const auto& l : loads) {
        setBusLoadEntry(1, l.load);
        fx.tick();
        EXPECT_EQ(fx.portValues(),
                  (Texts{"3 (Error)", "255 (Bus Off)", "0", "Port Closed", l.shown}));
    }
    // Puts port 1's load entry back to 0 so that later tests see the starting value.
    setBusLoadEntry(1, 0);
}

TEST(ConfigDialogValues, OldFirmwareShowsNotAvailable) {
    ConfigDialogFixture fx(1);
    fx.dialog->Show(true);
    // With this firmware, every port value except the handle count and the load reads "Not
    // available". The rate stays selectable.
    ASSERT_EQ(fx.sim.control("card 0 firmware 0x000105"), "ok");
    fx.select(0, 0);
    EXPECT_EQ(fx.portValues(),
              (Texts{"Not available", "Not available", "0", "Not available", "  0.0%"}));
    EXPECT_TRUE(fx.combo()->IsEnabled());
}

TEST(ConfigDialogValues, ACapturedPortLocksTheRateAtWhatTheCardRuns) {
    ConfigDialogFixture fx(1);
    fx.dialog->Show(true);
    fx.select(0, 1);
    EXPECT_TRUE(fx.combo()->IsEnabled());
    EXPECT_EQ(fx.portValues()[3], "Port Closed");
    {
        // The port is opened from the test itself. Leaving the block closes it again, which the
        // tick after the block shows.
        CanIntf capture(1);  // a capture holds the port
        capture.setBaud(4);
        capture.open();
        fx.tick();
        // While the port is open, the combo is locked and shows the card's rate. That rate is also
        // written into the port's record, which getPortBitRate returns.
        EXPECT_FALSE(fx.combo()->IsEnabled());
        EXPECT_EQ(fx.combo()->GetSelection(), 4);
        EXPECT_EQ(fx.dialog->getPortBitRate(1), 4);
        EXPECT_EQ(fx.portValues()[3], "Port Opened");
        // A rate the card reports that is no index: no selection, record kept.
        ASSERT_EQ(fx.sim.control("port 1 ratecode 0"), "ok");
        fx.tick();
        EXPECT_EQ(fx.combo()->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(fx.dialog->getPortBitRate(1), 4);
        ASSERT_EQ(fx.sim.control("port 1 sync 0"), "ok");
        fx.tick();
        // The status can report an open port as not synchronized.
        EXPECT_EQ(fx.portValues()[3], "Not synchronized to bus");
    }
    fx.tick();
    EXPECT_TRUE(fx.combo()->IsEnabled());
    EXPECT_EQ(fx.dialog->getPortBitRate(1), 4);  // kept after the capture
    EXPECT_EQ(fx.portValues()[3], "Port Closed");
}

TEST(ConfigDialogValues, ARefreshThatFailsShowsUnavailableAndTheNextOneRecovers) {
    ConfigDialogFixture fx(1);
    fx.dialog->Show(true);
    // Card 0's node is selected from the start, so this single tick fills the card panel.
    fx.tick();  // card 0 is selected already
    const Texts good = {"HBX-LQR-57 - rev 3", "1000", "2.01.00", "1.05.00"};
    EXPECT_EQ(fx.cardValues(), good);
    // Once the simulator is told to fail, one tick blanks all four values and the next one
    // restores them, so a failure costs only that one refresh.
    ASSERT_EQ(fx.sim.control("fail 0 6"), "ok");
    fx.tick();
    EXPECT_EQ(fx.cardValues(), Texts(4, "Not available"));
    fx.tick();
    EXPECT_EQ(fx.cardValues(), good);

    fx.select(0, 0);
    ASSERT_EQ(fx.sim.control("fail 0 5"), "ok");
    fx.tick();
    // The port panel likewise replaces all five values, handle count and load included.
    EXPECT_EQ(fx.portValues(), Texts(5, "Not available"));

    // A card that vanished: every tick shows it unavailable, quietly, and
    // the timer goes on.
    ASSERT_EQ(fx.sim.control("vanish 0"), "ok");
    ASSERT_EQ(fx.sim.control("vanish 1"), "ok");
    for (int i = 0; i < 3; ++i) fx.tick();
    EXPECT_EQ(fx.portValues(), Texts(5, "Not available"));
    fx.select(0, -1);
    EXPECT_EQ(fx.cardValues(), Texts(4, "Not available"));
    // This lets the real timer fire for 600 ms. No refresh of the missing card may produce a
    // message or stop the timer.
    pumpUntil([] { return false; }, 600);  // real ticks pass too
    EXPECT_TRUE(fx.timerRunning());
    EXPECT_TRUE(fx.messages.empty());
}

TEST(ConfigDialogValues, NothingIsQueriedWhileHidden) {
    ConfigDialogFixture fx(1);
    // Simulator card 0 counts the requests it receives. Neither selecting a node nor ticking while
    // hidden may add to that count, and the port panel keeps its starting texts.
    const long long before = fx.sim.show(0, "requests");
    fx.select(0, 0);
    fx.tick();
    EXPECT_EQ(fx.sim.show(0, "requests"), before);
    EXPECT_EQ(fx.portValues(), (Texts{"0", "0", "0", "Closed", "0"}));
}

}  // namespace
