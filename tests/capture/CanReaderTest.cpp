// The card-port source and ReadManager::openCanPort against the simulator.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "capture/CanReader.h"
#include "capture/DraveloError.h"
#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "capture/Utils.h"
#include "card/BusLoadTable.h"
#include "card/CanIntf.h"
#include "tests/capture/CardCaptureSupport.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/SimProcess.h"

namespace {

// Each test needs a running simulator. rx queues one received frame on a simulated port through
// the control channel and fails the test unless the simulator replies "ok".
class CanReaderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.ready()) << sim.error(); }
    void rx(int port, uint32_t flags, uint32_t id, uint32_t timestamp,
            const std::vector<int>& bytes = {}) {
        ASSERT_EQ(sim.control(rxLine(port, flags, id, timestamp, bytes)), "ok");
    }
    SimProcess sim{2};
};

// Every frame is queued on the card before the first read, so no read times
// out and only the frames' own time stamps tell time.
TEST_F(CanReaderTest, TheLoadIsTheShareOfTheBitRateUsedOverTheTimeSinceTheLastFigure) {
    // Worked numbers: 1,000 frames × 112 bits = 112,000 bits in one second at 500,000 bit/s gives
    // 22.4%. The extended case gives 26.4%, which is 132,000 bits, or 132 per frame. The 125,000
    // bit/s case gives 3.84%, which is 4,800 bits for 100 frames, or 48 each. The same 112,000
    // bits spread over two seconds halve 22.4 to 11.2. 500 × 112 bits at 5.6% of one second imply
    // 1,000,000 bit/s for index 0.
    const struct {
        const char* what;
        int bitRateIndex;
        uint32_t driverFlags;
        uint32_t id;
        int frames;
        uint32_t last;  // microseconds from the start to the last frame; the
                        // others come within the first second
        double load;
    } cases[] = {
        {"1,000 standard 8-byte frames in a second at 500,000 bit/s", 2, 0x08, 0x123, 1000, 1000000,
         22.4},
        {"extended identifiers count 68 bits", 2, 0x48, 0x1234567, 1000, 1000000, 26.4},
        {"no data bytes, 125,000 bit/s", 4, 0x00, 0x7FF, 100, 1000000, 3.84},
        {"the same bits, the last frame after a pause", 2, 0x08, 0x123, 1000, 2000000, 11.2},
        {"a start just before the clock wraps", 0, 0x08, 0x1, 500, 1000000, 5.6},
    };
    uint32_t start = 0x10000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the index-0 case moves the start to 0xFFFF0000. Its stamps then pass 2^32 within
        // the second and wrap, and the figure must still come out as one second.
        if (c.bitRateIndex == 0) start = 0xFFFF0000;
        CanReader reader(0, c.bitRateIndex, start);
        for (int k = 1; k <= c.frames; ++k) {
            // Spreads the frames evenly through the first second, for example 1,000 µs apart for
            // 1,000 frames, and puts the last frame at c.last.
            const uint32_t at = k < c.frames ? 1000000u / c.frames * k : c.last;
            rx(0, c.driverFlags, c.id, start + at, {1, 2, 3, 4, 5, 6, 7, 8});
        }
        // -1 marks that no figure has been written yet, so the next check can tell whether the
        // reader wrote one early.
        setBusLoadEntry(0, -1.0);
        CanFrame frame;
        // Reads all but the last frame. None of these stamps is a full second after start, so no
        // figure may appear yet.
        for (int k = 1; k < c.frames; ++k) ASSERT_TRUE(reader.getFrame(frame));
        EXPECT_EQ(busLoadEntry(0), -1.0) << "a figure before a second had passed";
        ASSERT_TRUE(reader.getFrame(frame));
        EXPECT_NEAR(busLoadEntry(0), c.load, 1e-9);
        start += 0x01000000;
    }
}

TEST_F(CanReaderTest, AnIdlePortReadsAsNoLoadOnceASecondHasPassed) {
    // The reader's start is placed two seconds in the past on the host clock, so its first empty
    // read already spans more than a second.
    const uint32_t twoSecondsAgo = static_cast<uint32_t>(nowMicroseconds()) - 2000000;
    CanReader reader(1, 2, twoSecondsAgo);
    setBusLoadEntry(1, 55.0);
    CanFrame frame;
    // Nothing is queued, so the read fails after its wait, and the reader replaces the planted 55
    // with 0 for port 1.
    EXPECT_FALSE(reader.getFrame(frame));  // after its 200 ms wait
    EXPECT_EQ(busLoadEntry(1), 0.0);
}

TEST_F(CanReaderTest, AFrameStampedBeforeTheLastFigureDoesNotCountAsALongInterval) {
    const uint32_t twoSecondsAgo = static_cast<uint32_t>(nowMicroseconds()) - 2000000;
    CanReader reader(0, 2, twoSecondsAgo);
    // Host times taken before and after the idle read bracket the moment of the idle figure.
    const uint32_t beforeIdleFigure = static_cast<uint32_t>(nowMicroseconds());
    CanFrame frame;
    ASSERT_FALSE(reader.getFrame(frame));  // the idle figure, taken at the host's time
    const uint32_t afterIdleFigure = static_cast<uint32_t>(nowMicroseconds());

    // Stamped just before that figure: as an unsigned interval it would be
    // some 71 minutes and give a figure of almost nothing.
    setBusLoadEntry(0, 55.0);
    // Stamped 10 µs before the idle figure, so the unsigned difference from the figure's time
    // wraps to about 4,295 seconds.
    rx(0, 0x08, 0x10, beforeIdleFigure - 10, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(reader.getFrame(frame));
    // 55 unchanged shows that the reader wrote no figure for that wrapped interval.
    EXPECT_EQ(busLoadEntry(0), 55.0);

    // Its bits still count in the next figure: 2 x 112 bits in about a second.
    rx(0, 0x08, 0x10, afterIdleFigure + 1000000, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(reader.getFrame(frame));
    // 224 bits × 100 / 500,000 = 0.0448%, which the tolerance of 0.005 accepts.
    EXPECT_NEAR(busLoadEntry(0), 224 * 100.0 / 500000, 0.005);
}

class OpenCanPortTest : public CanReaderTest {
protected:
    // The manager is pointed at the store and the recorder before any port opens. Members are
    // destroyed in reverse order, so the manager goes before the store and recorder it points to.
    OpenCanPortTest() : store(100000) {
        manager.setStore(&store);
        manager.setEvents(&events);
    }
    MessageStore store;
    RecordingEvents events;
    ReadManager manager;
};

TEST_F(OpenCanPortTest, TimeStampsCountFromTheStartTimeAndWrap) {
    // Fixes the start time that stored stamps are measured from, so the stamps below are written
    // relative to it.
    manager.resetStartTime();
    ASSERT_TRUE(manager.openCanPort(1, 4));
    EXPECT_EQ(sim.show(1, "ratecode"), 5);
    EXPECT_EQ(sim.show(1, "mode"), 1);
    const uint32_t start = manager.startTime();
    rx(1, 0x08, 0x181, start + 10, {1, 2, 3, 4, 5, 6, 7, 8});
    // Stamped 10 µs before the start, so its stored time wraps to 2^32 − 10 = 4294967286. The
    // expected table below shows the flags 0x43 giving an extended identifier with 3 data bytes,
    // and 0x10 giving a remote frame of length 0.
    rx(1, 0x43, 0x1ABCDEF, start - 10, {9, 8, 7});
    rx(1, 0x10, 0x7FF, start);
    ASSERT_TRUE(waitForStored(store, 3));
    const std::vector<CanFrame> frames = storedFrames(store);
    const struct {
        uint32_t timestamp;
        uint32_t id;
        uint32_t type;
        uint32_t length;
    } expected[] = {
        {10, 0x181, FRAME_DATA, 8},
        {4294967286u, 0x1ABCDEF | ID_EXTENDED, FRAME_DATA, 3},
        {0, 0x7FF, FRAME_REMOTE, 0},
    };
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].timestamp, expected[i].timestamp);
        EXPECT_EQ(frames[i].id, expected[i].id);
        EXPECT_EQ(frames[i].type(), expected[i].type);
        EXPECT_EQ(frames[i].length(), expected[i].length);
        EXPECT_EQ(frames[i].port, 1);
    }
    EXPECT_EQ(frames[1].data[2], 7);
    EXPECT_TRUE(events.errors().empty());

    manager.stopAll();
    EXPECT_EQ(sim.show(1, "open"), 0);
    // A separate handle on port 1 reads a bus load of 0 after stopAll.
    CanIntf poll(1);
    EXPECT_EQ(poll.getPortStatus().busLoad, 0.0);
}

TEST_F(OpenCanPortTest, ReadErrorsOtherThanATimeOutAreRetriedWithoutLosingTheReader) {
    manager.resetStartTime();
    ASSERT_TRUE(manager.openCanPort(0, 2));
    // Four failed receives in a row (internal error, unknown status, busy,
    // signal), then two frames: the reader goes on and loses neither.
    for (const char* status : {"6", "9", "5", "8"})
        ASSERT_EQ(sim.control(std::string("fail 0 ") + status), "ok");
    const uint32_t start = manager.startTime();
    rx(0, 0x01, 0x55, start + 1, {0xA1});
    rx(0, 0x01, 0x56, start + 2, {0xB2});
    // Waits for both frames. The queued failures must have been used up first, without ending the
    // reader.
    ASSERT_TRUE(waitForStored(store, 2));
    const std::vector<CanFrame> frames = storedFrames(store);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, 0x55u);
    EXPECT_EQ(frames[1].id, 0x56u);
    EXPECT_GE(sim.show(0, "requests"), 4 + 2 + 3);  // the failures struck (open took 3)
    EXPECT_EQ(manager.readerCount(), 1);
    EXPECT_TRUE(events.errors().empty());  // dropped, not shown
}

TEST_F(OpenCanPortTest, AFailedOpenIsReportedAndLeavesThePortClosed) {
    // Holds port 1 open for the whole test, so the "port open elsewhere" case reaches the reopen
    // refusal.
    CanIntf other(1);
    other.open();
    const struct {
        const char* what;
        int portIndex;
        int bitRateIndex;
        const char* fault;  // control line before the open, or null
        const char* text;
    } cases[] = {
        {"no such card", 4, 0, nullptr,
         "Error opening CAN port: Unable to open CAN device \\\\.\\queltacan02\\0"},
        {"unknown bit-rate index", 0, 8, nullptr, "Error opening CAN port: Unknown baud rate: 8"},
        {"negative bit-rate index", 0, -1, nullptr,
         "Error opening CAN port: Unknown baud rate: -1"},
        {"port open elsewhere", 1, 0, nullptr,
         "Error opening CAN port: Attempt to reopen an open CAN port"},
        {"refused after the port opened", 0, 0, "fail 0 2 2",
         "Error opening CAN port: CAN driver reported a bad parameter"},
        {"bit rate refused", 0, 3, "fail 0 5", "Error opening CAN port: CAN card busy error"},
    };
    // Counts the expected reports, so each case must add exactly one error and no more.
    int reported = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault) {
            ASSERT_EQ(sim.control(c.fault), "ok");
        }
        EXPECT_FALSE(manager.openCanPort(c.portIndex, c.bitRateIndex));
        ASSERT_EQ(events.errors().size(), static_cast<size_t>(++reported));
        EXPECT_EQ(events.errors().back(), c.text);
        EXPECT_EQ(manager.readerCount(), 0);
        // Port 0 stays closed after each case, including the one whose open succeeded before a
        // later step was refused.
        EXPECT_EQ(sim.show(0, "open"), 0);
        EXPECT_EQ(sim.show(1, "open"), 1);  // still the other handle's
    }
}

TEST_F(OpenCanPortTest, APortWithoutAFreeReaderSlotIsClosedAgain) {
    // Fills every reader slot, so openCanPort opens the device but has nowhere to put its reader.
    for (int i = 0; i < ReadManager::kMaxReaders; ++i)
        manager.addProducer(std::make_unique<IdleProducer>());
    EXPECT_FALSE(manager.openCanPort(0, 0));
    ASSERT_EQ(events.errors().size(), 1u);
    EXPECT_EQ(events.errors()[0], "Error opening CAN port: Too many message readers alreay open");
    EXPECT_EQ(manager.readerCount(), ReadManager::kMaxReaders);
    EXPECT_EQ(sim.show(0, "open"), 0);
    manager.stopAll();
    // Once stopAll frees the slots, the same port opens again, which shows the failed attempt
    // released it.
    EXPECT_TRUE(manager.openCanPort(0, 0));  // so a later capture can have it
}

TEST_F(OpenCanPortTest, APortThatVanishesIsReportedOnceAndEndsWhileTheOtherGoesOn) {
    manager.resetStartTime();
    ASSERT_TRUE(manager.openCanPort(0, 2));
    ASSERT_TRUE(manager.openCanPort(1, 2));
    const uint32_t start = manager.startTime();
    rx(0, 0x01, 0x55, start + 1, {0xA1});
    ASSERT_TRUE(waitForStored(store, 1));

    ASSERT_EQ(sim.control("vanish 0"), "ok");
    // Waits until one reader has reported that its source ended, which here is the vanished port
    // 0.
    ASSERT_TRUE(events.waitForFileEnded(1));
    ASSERT_EQ(events.errors().size(), 1u);
    EXPECT_EQ(events.errors()[0].rfind("Error reading CAN port: ", 0), 0u) << events.errors()[0];

    rx(1, 0x01, 0x56, start + 2, {0xB2});
    ASSERT_TRUE(waitForStored(store, 2));
    const std::vector<CanFrame> frames = storedFrames(store);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, 0x55u);  // what came before stays
    EXPECT_EQ(frames[1].id, 0x56u);

    // Said once, however long the port stays gone.
    std::this_thread::sleep_for(CanReader::kGiveUpAfter + std::chrono::milliseconds(300));
    // The check runs after the give-up interval has passed with 300 ms to spare, so a repeated
    // report would have had time to appear.
    expectOneReaderEndedAndTheOtherRunning(manager, events);
}

}  // namespace
