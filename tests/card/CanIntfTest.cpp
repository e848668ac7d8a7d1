// Port operations against a simulator started for each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <thread>

#include "capture/Utils.h"
#include "card/BusLoadTable.h"
#include "card/CanIntf.h"
#include "tests/card/CardTestSupport.h"
#include "tests/support/SimProcess.h"

namespace {

// Indexes 0 to 7 give the rates in falling order, and an index just outside the table on either
// side (8 or -1) gives 0 instead of throwing.
TEST(BitRates, TableAndOutsideIt) {
    const int expected[] = {1000000, 800000, 500000, 250000, 125000, 100000, 50000, 20000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(CanIntf::getBitRate(i), expected[i]) << i;
    EXPECT_EQ(CanIntf::getBitRate(8), 0);
    EXPECT_EQ(CanIntf::getBitRate(-1), 0);
}

// Each test gets its own simulator from the member below, and SetUp stops the test with the
// simulator's error text when it did not start.
class PortOps : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.ready()) << sim.error(); }

    // Tests read this counter before and after a call to see how many driver requests the call
    // made, or to prove that it made none.
    long long requests(int portIndex = 0) { return sim.show(portIndex, "requests"); }

    // "ok W0 W1 ... W5" of the last frame buffer the port was sent.
    std::vector<uint32_t> lastSent(int portIndex = 0) {
        // The leading "ok" token is read off and dropped; base 0 in stoul lets the words come as
        // hex ("0x123") or decimal.
        std::istringstream in(sim.control("lastsent " + std::to_string(portIndex)));
        std::string ok;
        in >> ok;
        std::vector<uint32_t> words;
        for (std::string w; in >> w;) words.push_back(std::stoul(w, nullptr, 0));
        return words;
    }

    SimProcess sim{2};
};

TEST_F(PortOps, ConstructingOnAMissingCardFailsWithCode5) {
    // Port index 4 has no card in this simulator, so the constructor itself throws code 5; the
    // backslashes are escaped twice, once for C++ and once more inside the device path.
    EXPECT_DRAVELO_ERROR(CanIntf port(4), 5, "Unable to open CAN device \\\\.\\queltacan02\\0");
}

TEST_F(PortOps, SetBaudSendsTheRateCodeAndRefusesUnknownIndexesWithoutSending) {
    CanIntf port(1);
    // The card is sent index + 1 as its rate code, e.g. index 0 gives code 1 and index 7 gives
    // code 8.
    for (int index = 0; index < 8; ++index) {
        port.setBaud(index);
        EXPECT_EQ(sim.show(1, "ratecode"), index + 1);
    }
    // Unknown indexes throw code 10, and the unchanged request count shows that nothing reached
    // the driver.
    const long long before = requests(1);
    EXPECT_DRAVELO_ERROR(port.setBaud(8), 10, "Unknown baud rate: 8");
    EXPECT_DRAVELO_ERROR(port.setBaud(-1), 10, "Unknown baud rate: -1");
    EXPECT_EQ(requests(1), before);
}

TEST_F(PortOps, GetBaudMapsRateCodesOneToEight) {
    CanIntf port(0);
    // getBaud undoes setBaud's mapping: code c in 1..8 gives c - 1, and codes 0 and 9, just
    // outside that range, give -1.
    const struct {
        int rateCode;
        int index;
    } cases[] = {{0, -1}, {1, 0}, {8, 7}, {9, -1}};
    for (const auto& c : cases) {
        ASSERT_EQ(sim.control("port 0 ratecode " + std::to_string(c.rateCode)), "ok");
        EXPECT_EQ(port.getBaud(), c.index) << c.rateCode;
    }
}

// open costs exactly two requests, the open and then the port mode; a second open throws code 10
// without a request, because the count stays at before + 2.
TEST_F(PortOps, OpenSendsOpenThenPortModeAndCloseClosesTheCard) {
    CanIntf port(0);
    const long long before = requests();
    port.open();
    EXPECT_TRUE(port.getIsOpen());
    EXPECT_EQ(requests(), before + 2);
    EXPECT_EQ(sim.show(0, "open"), 1);
    EXPECT_EQ(sim.show(0, "mode"), 1);
    EXPECT_DRAVELO_ERROR(port.open(), 10, "Can't open port, already open");
    EXPECT_EQ(requests(), before + 2);
    port.close();
    EXPECT_FALSE(port.getIsOpen());
    EXPECT_EQ(sim.show(0, "open"), 0);
}

// The refusal of the second object comes from the card as code 2, and its flag stays false, so
// only the first object's close can end the port.
TEST_F(PortOps, SecondObjectOnAnOpenPortIsRefusedAndStaysClosed) {
    CanIntf first(0);
    first.open();
    {
        CanIntf second(0);
        EXPECT_FALSE(second.getIsOpen());
        EXPECT_DRAVELO_ERROR(second.open(), 2, "Attempt to reopen an open CAN port");
        EXPECT_FALSE(second.getIsOpen());
    }  // its destructor must not close the port it never opened
    EXPECT_EQ(sim.show(0, "open"), 1);
}

TEST_F(PortOps, DestructorClosesOnlyWhatItOpened) {
    // An object that was never opened makes no request when destroyed; an opened one makes 3: the
    // two of open plus the close its destructor sends.
    const long long before = requests();
    { CanIntf unused(0); }
    EXPECT_EQ(requests(), before);
    {
        CanIntf port(0);
        port.open();
    }
    EXPECT_EQ(requests(), before + 3);
    EXPECT_EQ(sim.show(0, "open"), 0);
}

TEST_F(PortOps, FailedPortModeLeavesThePortOpenForTheDestructorToClose) {
    {
        // The open command succeeds but the port-mode request fails with code 1, so the flag stays
        // set and the card keeps the port open until the destructor closes it.
        CanIntf port(0);
        ASSERT_EQ(sim.control("fail 0 2 1"), "ok");  // the request after the open command
        EXPECT_DRAVELO_ERROR(port.open(), 1, "CAN driver reported a bad parameter");
        EXPECT_TRUE(port.getIsOpen());
        EXPECT_EQ(sim.show(0, "open"), 1);
    }
    EXPECT_EQ(sim.show(0, "open"), 0);
}

TEST_F(PortOps, FailedOpenOrCloseKeepsTheFlag) {
    // The flag only changes when a command succeeds: a failed open leaves it false, a failed close
    // leaves it true, and the bus load set while open survives the failed close.
    CanIntf port(0);
    ASSERT_EQ(sim.control("fail 0 5"), "ok");
    EXPECT_DRAVELO_ERROR(port.open(), 7, "CAN card busy error");
    EXPECT_FALSE(port.getIsOpen());
    port.open();
    port.setBusLoad(12.5);
    ASSERT_EQ(sim.control("fail 0 6"), "ok");
    EXPECT_DRAVELO_ERROR(port.close(), 10, "Internal error reported by driver");
    EXPECT_TRUE(port.getIsOpen());
    EXPECT_EQ(busLoadEntry(0), 12.5);
}

TEST_F(PortOps, BusLoadReachesAnotherObjectsStatusAndCloseClearsIt) {
    // Bus load lives in a table shared by every object, so a temporary CanIntf(1) reads the 37.5
    // that capture stored, and close sets the entry back to 0.
    CanIntf capture(1);
    capture.open();
    capture.setBusLoad(37.5);
    EXPECT_EQ(CanIntf(1).getPortStatus().busLoad, 37.5);
    capture.close();
    EXPECT_EQ(CanIntf(1).getPortStatus().busLoad, 0.0);
}

TEST(BusLoadTable, IndexesOutsideTheTableAreNeverStored) {
    // Index 255 is inside the table and is stored; 256 and -1 are outside, so writes to them are
    // dropped and reads of them give 0.
    setBusLoadEntry(255, 1.5);
    setBusLoadEntry(256, 2.5);
    setBusLoadEntry(-1, 3.5);
    EXPECT_EQ(busLoadEntry(255), 1.5);
    EXPECT_EQ(busLoadEntry(256), 0.0);
    EXPECT_EQ(busLoadEntry(-1), 0.0);
}

TEST_F(PortOps, ReadAndWriteNeedAnOpenPort) {
    CanIntf port(0);
    CanFrame frame;
    // A closed port refuses both read and write with code 4.
    EXPECT_DRAVELO_ERROR(port.read(frame, 10), 4, "Attempt to read from closed CAN port");
    EXPECT_DRAVELO_ERROR(port.write(frame, 10), 4, "Attempt to write to closed CAN port");
}

TEST_F(PortOps, ReceivedFlagWordsConvertToFrames) {
    // In these cases the low flag nibble gives the length, and 0xC is cut to 8; flag 0x80 makes an
    // error frame that keeps the identifier but no data; flag 0x40 adds 0x20000000 to the
    // identifier; flag 0x10 gives a remote frame; bytes past the length read as 0.
    const struct {
        const char* rx;  // flags, identifier, time stamp, data
        uint32_t type, length, id;
        uint8_t data[8];
    } cases[] = {
        {"0x9C 0x7 5 1 2 3 4 5 6 7 8", FRAME_ERROR, 8, 0x7, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"0x48 0x1ABCDEF 5 1 2 3 4 5 6 7 8", FRAME_DATA, 8, 0x21ABCDEF, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"0x13 0x123 5 9 8 7 6 5", FRAME_REMOTE, 3, 0x123, {9, 8, 7}},
        {"0x02 0x7FF 5 0xA 0xB 0xC 0xD", FRAME_DATA, 2, 0x7FF, {0xA, 0xB}},
        {"0x80 0x0 5 1 2", FRAME_ERROR, 0, 0, {}},
    };
    CanIntf port(3);
    port.open();
    for (const auto& c : cases) {
        ASSERT_EQ(sim.control(std::string("rx 3 ") + c.rx), "ok");
        CanFrame frame;
        // links, prev and next start at odd values, so the checks below prove that read resets
        // them to 0, -1 and -1.
        frame.links = 7;
        frame.prev = frame.next = 42;
        port.read(frame, 1000);
        EXPECT_EQ(frame.type(), c.type) << c.rx;
        EXPECT_EQ(frame.length(), c.length) << c.rx;
        // flags packs the type into its low bits and the length from bit 4 up, e.g. a data frame
        // of length 8 gives FRAME_DATA | 0x80.
        EXPECT_EQ(frame.flags, c.type | (c.length << 4)) << c.rx;
        EXPECT_EQ(frame.id, c.id) << c.rx;
        EXPECT_EQ(frame.port, 3);
        EXPECT_EQ(frame.timestamp, 5u);
        EXPECT_EQ(frame.links, 0u);
        EXPECT_EQ(frame.prev, -1);
        EXPECT_EQ(frame.next, -1);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(frame.data[i], c.data[i]) << c.rx << " byte " << i;
    }
}

// With nothing queued, the read waits 10 ms and fails with code 8; the frame's old id and time
// stamp must still be there.
TEST_F(PortOps, FailedReadLeavesTheFrameUntouched) {
    CanIntf port(0);
    port.open();
    CanFrame frame;
    frame.id = 0x55;
    frame.timestamp = 77;
    const DraveloError e = thrownBy([&] { port.read(frame, 10); });
    EXPECT_EQ(e.code, 8);
    EXPECT_EQ(frame.id, 0x55u);
    EXPECT_EQ(frame.timestamp, 77u);
}

TEST_F(PortOps, WrittenFramesConvertToFrameBuffers) {
    // Word 0 holds the 40 passed to write and word 2 the identifier; bit 0x20000000 of the id
    // moves into the flags as 0x40 (0x21ABCDEF gives 0x1ABCDEF and 0x48), and other high bits are
    // dropped (0xC0000123 gives 0x123 with flags 0); data is packed low byte first, and bytes past
    // the length are sent as 0.
    const struct {
        uint32_t type, length, id;
        std::vector<uint32_t> sent;  // words 0-5
    } cases[] = {
        {FRAME_REMOTE, 3, 0x123, {40, 0, 0x123, 0x13, 0x00332211, 0}},
        {FRAME_DATA, 8, 0x21ABCDEF, {40, 0, 0x1ABCDEF, 0x48, 0x44332211, 0x88776655}},
        {FRAME_DATA, 0, 0xC0000123, {40, 0, 0x123, 0x00, 0, 0}},
        {FRAME_DATA, 5, 0x7FF, {40, 0, 0x7FF, 0x05, 0x44332211, 0x55}},
    };
    CanIntf port(0);
    port.open();
    for (const auto& c : cases) {
        CanFrame frame;
        frame.setType(c.type);
        frame.setLength(c.length);
        frame.id = c.id;
        frame.timestamp = 999;
        const uint8_t bytes[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
        std::copy(bytes, bytes + 8, frame.data);
        // A write that succeeds returns 0; the time stamp of 999 is not among the words sent.
        EXPECT_EQ(port.write(frame, 40), 0);
        EXPECT_EQ(lastSent(), c.sent) << std::hex << c.id;
    }
}

TEST_F(PortOps, WritesRefusedByLengthBeforeTypeAndSendNothing) {
    // At length 0 the error type is refused by type, but at length 9 the length is refused
    // whatever the type, so length is checked first; "ok none" shows that no refused frame was
    // sent.
    CanIntf port(0);
    port.open();
    CanFrame frame;
    frame.setType(FRAME_ERROR);
    EXPECT_DRAVELO_ERROR(port.write(frame, 10), 1,
                         "Unknown frame type (2) passed to CanIntf::write");
    frame.setLength(9);
    EXPECT_DRAVELO_ERROR(port.write(frame, 10), 1,
                         "Bad CAN frame passed to CanIntf::write, length 9");
    frame.setType(FRAME_DATA);
    EXPECT_DRAVELO_ERROR(port.write(frame, 10), 1,
                         "Bad CAN frame passed to CanIntf::write, length 9");
    EXPECT_EQ(sim.control("lastsent 0"), "ok none");
}

TEST_F(PortOps, CardInfoTextsAndReadings) {
    // A version word prints as major.minor.patch, with two digits for each of the two low bytes
    // (0x00020A0B gives "2.10.11"); revision r prints as "rev r+1"; revisions 0 and 1 give a 25
    // MHz clock and revision 2 gives 40.
    const struct {
        uint32_t revision, firmware, driver;
        const char *firmwareText, *revisionText, *driverText;
        int clock;
    } cases[] = {
        {0, 0x00010203, 0x00020A0B, "1.02.03", "rev 1", "2.10.11", 25},
        {1, 0x000C0000, 0x00000001, "12.00.00", "rev 2", "0.00.01", 25},
        {2, 0x00010203, 0x00010500, "1.02.03", "rev 3", "1.05.00", 40},
    };
    // These card values stay the same in every case, so they are set once before the loop.
    ASSERT_EQ(sim.control("card 1 serial 0xFFFFFFFF"), "ok");
    ASSERT_EQ(sim.control("card 1 value1 17"), "ok");
    ASSERT_EQ(sim.control("card 1 value2 16384"), "ok");
    ASSERT_EQ(sim.control("card 1 value3 0xFFFFFFFF"), "ok");
    ASSERT_EQ(sim.control("card 1 value4 32768"), "ok");
    // Port index 3 reports the settings of card 1.
    CanIntf port(3);
    for (const auto& c : cases) {
        ASSERT_EQ(sim.control("card 1 revision " + std::to_string(c.revision)), "ok");
        ASSERT_EQ(sim.control("card 1 firmware " + std::to_string(c.firmware)), "ok");
        ASSERT_EQ(sim.control("card 1 driver " + std::to_string(c.driver)), "ok");
        const CardInfo info = port.getCardInfo();
        EXPECT_EQ(info.firmwareVersion, c.firmwareText);
        EXPECT_EQ(info.revision, c.revisionText);
        EXPECT_EQ(info.driverVersion, c.driverText);
        EXPECT_EQ(info.captureClockMHz, c.clock);
        EXPECT_EQ(info.serialNumber, 0xFFFFFFFFu);
        EXPECT_EQ(info.value1, 17u);
        // value2 of 16384 and value4 of 32768 both read as 2.5, so the two readings are scaled
        // differently.
        EXPECT_FLOAT_EQ(info.reading2, 2.5f);
        // taken as unsigned: 4294967295 x 5 / 65536
        EXPECT_FLOAT_EQ(info.reading3, 327679.99f);
        EXPECT_FLOAT_EQ(info.reading4, 2.5f);
    }
}

// settings are simulator control lines applied before the poll; portOpen is the flag the status is
// expected to report.
struct PortStatusCase {
    const char* name;
    bool open;
    std::vector<const char*> settings;  // "port 0 ..." and "card 0 ..." lines
    const char *txErrors, *rxErrors, *state;
    int portOpen;
};

TEST_F(PortOps, PortStatusTexts) {
    // In these cases state 1 adds "(Warning)", state 2 adds "(Error)", state 3 adds "(Bus Off)"
    // and state 0 adds nothing; firmware older than 0.02.00 gives "Not available" for all three
    // texts and portOpen 0 even while the port is open.
    const PortStatusCase cases[] = {
        // status word 0x000A0503
        {"open, transmit error state",
         true,
         {"port 0 txerrors 3", "port 0 rxerrors 5", "port 0 txstate 2"},
         "3 (Error)",
         "5",
         "Port Opened",
         1},
        // status word 0x0031FF00
        {"closed, receive bus off",
         false,
         {"port 0 rxerrors 255", "port 0 rxstate 3"},
         "0",
         "255 (Bus Off)",
         "Port Closed",
         0},
        {"open, not synchronised, warnings",
         true,
         {"port 0 sync 0", "port 0 txerrors 96", "port 0 txstate 1", "port 0 rxstate 1"},
         "96 (Warning)",
         "0 (Warning)",
         "Not synchronized to bus",
         1},
        {"firmware before 0.02.00",
         true,
         {"card 0 firmware 0x000105"},
         "Not available",
         "Not available",
         "Not available",
         0},
    };
    for (const PortStatusCase& c : cases) {
        // A new simulator for each case keeps one case's settings out of the next.
        SimProcess fresh(1);
        ASSERT_TRUE(fresh.ready()) << fresh.error();
        for (const char* line : c.settings) ASSERT_EQ(fresh.control(line), "ok") << line;
        // Rate code 3 maps to bit-rate index 2, which every case checks.
        ASSERT_EQ(fresh.control("port 0 ratecode 3"), "ok");
        CanIntf capture(0);
        if (c.open) capture.open();
        // The status comes from a second, temporary object, not from capture, which holds the port
        // open.
        const PortStatus status = CanIntf(0).getPortStatus();
        EXPECT_EQ(status.txErrors, c.txErrors) << c.name;
        EXPECT_EQ(status.rxErrors, c.rxErrors) << c.name;
        EXPECT_EQ(status.state, c.state) << c.name;
        EXPECT_EQ(status.portOpen, c.portOpen) << c.name;
        EXPECT_EQ(status.bitRateIndex, 2) << c.name;
        EXPECT_EQ(status.openHandles, 0u) << c.name;
    }
}

TEST_F(PortOps, UnknownRateCodeGivesNoBitRateIndex) {
    // Rate code 12 lies outside 1..8, so no index matches and the status reports -1.
    ASSERT_EQ(sim.control("port 0 ratecode 12"), "ok");
    EXPECT_EQ(CanIntf(0).getPortStatus().bitRateIndex, -1);
}

TEST_F(PortOps, TwoHandlesOnOnePortFromTwoThreads) {
    // While the reader thread blocks in read, a second object polls the same port; the poll sees
    // setBaud(4) as index 4 and does not disturb the waiting read.
    CanIntf capture(2);
    capture.setBaud(4);
    capture.open();
    const long long before = requests(2);
    CanFrame received;
    std::thread reader([&] { capture.read(received, 20000); });
    // Poll the status only once the reader's request waits in the driver.
    while (requests(2) == before) std::this_thread::yield();
    const PortStatus status = CanIntf(2).getPortStatus();
    EXPECT_EQ(status.state, "Port Opened");
    EXPECT_EQ(status.bitRateIndex, 4);
    // After the poll only capture's handle is left, so the temporary object released its own.
    EXPECT_EQ(sim.show(2, "handles"), 1);  // the poll's handle is gone again
    // Queuing a frame ends the blocked read, and the frame's port field comes from capture's index
    // 2.
    ASSERT_EQ(sim.control("rx 2 1 0x42 5 0x99"), "ok");
    reader.join();
    EXPECT_EQ(received.id, 0x42u);
    EXPECT_EQ(received.data[0], 0x99);
    EXPECT_EQ(received.port, 2);
}

TEST_F(PortOps, ResetCardClosesBothPortsAndEndsWaitingReads) {
    CanIntf capture(1);
    capture.open();
    const long long before = requests(1);
    // The reader thread fills this in; it is read only after join.
    DraveloError readError(0, "");
    std::thread reader([&] {
        CanFrame frame;
        readError = thrownBy([&] { capture.read(frame, 20000); });
    });
    while (requests(1) == before) std::this_thread::yield();
    // A reset sent through a port-0 object also closes port 1 on the same card, and the read
    // waiting there ends with code 3.
    CanIntf(0).resetCard();
    reader.join();
    EXPECT_EQ(readError.code, 3);
    EXPECT_EQ(sim.show(1, "open"), 0);
}

TEST_F(PortOps, HandleGoingAwayClosesThePortItOpened) {
    auto port = std::make_unique<CanIntf>(0);
    port->open();
    // The close sent by the destructor fails, yet the card still shows the port closed afterwards.
    ASSERT_EQ(sim.control("fail 0 4"), "ok");  // the destructor's close command fails
    port.reset();
    EXPECT_EQ(sim.show(0, "open"), 0);
}

TEST_F(PortOps, ReceiveTimeStampIsOnTheHostClock) {
    CanIntf port(0);
    port.open();
    const uint32_t before = static_cast<uint32_t>(nowMicroseconds());
    // "now" stamps the frame on receipt, and the check compares it with host time in microseconds
    // taken before and after; unsigned subtraction keeps the check right even when the count wraps
    // past 2^32.
    ASSERT_EQ(sim.control("rx 0 0 0x1 now"), "ok");
    const uint32_t after = static_cast<uint32_t>(nowMicroseconds());
    CanFrame frame;
    port.read(frame, 1000);
    EXPECT_LE(frame.timestamp - before, after - before);  // within [before, after], modulo 2^32
}

}  // namespace
