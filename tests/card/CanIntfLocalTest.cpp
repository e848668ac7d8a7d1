// Driver requests against a simulator started for each test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "card/CanIntfLocal.h"
#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"
#include "tests/card/CardTestSupport.h"
#include "tests/support/SimProcess.h"

namespace {

TEST(DeviceName, CardNumberHasAtLeastTwoDigitsAndPortOne) {
    const struct {
        int portIndex;
        const char* name;
    } cases[] = {
        {0, "\\\\.\\queltacan00\\0"},
        {3, "\\\\.\\queltacan01\\1"},
        {20, "\\\\.\\queltacan10\\0"},
        {201, "\\\\.\\queltacan100\\1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanIntfLocal::deviceName(c.portIndex).ToStdString(), c.name) << c.portIndex;
}

class DriverRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ready()) << sim.error();
        driver.open(0);
    }

    // Opens port 0 on the card through the driver, so frames can flow.
    void openPortOnCard() {
        uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_OPEN)};
        driver.command(buffer);
    }

    SimProcess sim{1};
    CanIntfLocal driver;
};

TEST_F(DriverRequests, OpeningAMissingDeviceNamesItAndLeavesTheHandleInvalid) {
    for (int portIndex : {2, 201, -1}) {
        CanIntfLocal other;
        const DraveloError e = thrownBy([&] { other.open(portIndex); });
        EXPECT_EQ(e.code, 5);
        EXPECT_EQ(e.text, "Unable to open CAN device " + CanIntfLocal::deviceName(portIndex));
        EXPECT_FALSE(other.isValid());
    }
}

TEST_F(DriverRequests, CommandSendsTheWordsThatItsCountNames) {
    const struct {
        uint32_t word;
        long long bytesIn;
    } cases[] = {
        {commandWord(OPCODE_CARD_INFO), 4},
        {commandWord(OPCODE_UPLOAD, 63), 256},
        {commandWord(OPCODE_UPLOAD, 1) | COMMAND_MODIFIER_VERIFY, 8},
    };
    for (const auto& c : cases) {
        uint32_t buffer[COMMAND_BUFFER_WORDS] = {c.word};
        try {
            driver.command(buffer);
        } catch (const DraveloError&) {
            // the card may refuse the command; only what was sent matters here
        }
        EXPECT_EQ(sim.show(0, "lastin"), c.bytesIn) << std::hex << c.word;
    }
}

TEST_F(DriverRequests, ReplyStatusWithResultWordsSucceeds) {
    ASSERT_EQ(sim.control("card 0 revision 7"), "ok");
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_CARD_INFO)};
    EXPECT_EQ(driver.command(buffer), 0);
    EXPECT_EQ(buffer[0], 0x00000003u);
    EXPECT_EQ(buffer[1], 7u);
}

struct StatusCase {
    uint32_t status;
    int code;
    const char* text;
};

const StatusCase kStatusCases[] = {
    {1, 1, "CAN driver reported a bad command code"},
    {2, 1, "CAN driver reported a bad parameter"},
    {3, 2, "Attempt to reopen an open CAN port"},
    {4, 3, "Attempt to access a closed CAN port"},
    {5, 7, "CAN card busy error"},
    {6, 10, "Internal error reported by driver"},
    {7, 8, "CAN driver timeout"},
    {8, 10, "Received signal from driver"},
    {9, 11, "Unknown CAN error 9"},
    {0xFFFF, 11, "Unknown CAN error 65535"},
};

TEST(CheckStatus, EachStatusBecomesItsCodeAndText) {
    EXPECT_EQ(CanIntfLocal::checkStatus(0), 0);
    for (const StatusCase& c : kStatusCases)
        EXPECT_DRAVELO_ERROR(CanIntfLocal::checkStatus(c.status), c.code, c.text);
}

TEST_F(DriverRequests, DriverStatusesOfEveryRequestKindAreThrown) {
    openPortOnCard();
    for (const StatusCase& c : kStatusCases) {
        ASSERT_EQ(sim.control("fail 0 " + std::to_string(c.status)), "ok");
        uint32_t command[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_GET_BAUD)};
        EXPECT_DRAVELO_ERROR(driver.command(command), c.code, c.text);

        ASSERT_EQ(sim.control("fail 0 " + std::to_string(c.status)), "ok");
        uint32_t frame[FRAME_BUFFER_WORDS] = {1000};
        EXPECT_DRAVELO_ERROR(driver.readFrame(frame), c.code, c.text);

        ASSERT_EQ(sim.control("fail 0 " + std::to_string(c.status)), "ok");
        uint32_t out[FRAME_BUFFER_WORDS] = {1000};
        EXPECT_DRAVELO_ERROR(driver.writeFrame(out), c.code, c.text);
    }
}

TEST_F(DriverRequests, ReceiveOnAPortNotOpenedIsAClosedPortStatus) {
    uint32_t frame[FRAME_BUFFER_WORDS] = {1000};
    EXPECT_DRAVELO_ERROR(driver.readFrame(frame), 3, "Attempt to access a closed CAN port");
}

TEST_F(DriverRequests, FullReceiveReplyIsAFrameWhateverItsFirstWord) {
    openPortOnCard();
    ASSERT_EQ(sim.control("rx 0 0x48 0x1234567 99 1 2 3 4 5 6 7 8"), "ok");
    uint32_t frame[FRAME_BUFFER_WORDS] = {250};
    EXPECT_EQ(driver.readFrame(frame), 0);
    EXPECT_EQ(frame[0], 250u);
    EXPECT_EQ(frame[1], 99u);
    EXPECT_EQ(frame[2], 0x1234567u);
    EXPECT_EQ(frame[3], 0x48u);
    EXPECT_EQ(frame[4], 0x04030201u);
    EXPECT_EQ(frame[5], 0x08070605u);
}

TEST_F(DriverRequests, RequestsLeftPendingAreCancelledAndTimeOut) {
    openPortOnCard();
    driver.setCommandWait(50);
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_GET_BAUD)};
    ASSERT_EQ(sim.control("hold 0"), "ok");
    EXPECT_DRAVELO_ERROR(driver.command(buffer), 8, "Timeout sending command to card");
    ASSERT_EQ(sim.control("hold 0"), "ok");
    uint32_t in[FRAME_BUFFER_WORDS] = {50};
    EXPECT_DRAVELO_ERROR(driver.readFrame(in), 8, "Timeout waiting on CAN message");
    ASSERT_EQ(sim.control("hold 0"), "ok");
    uint32_t out[FRAME_BUFFER_WORDS] = {50};
    EXPECT_DRAVELO_ERROR(driver.writeFrame(out), 8, "Timeout sending CAN message");
    // The handle still works, and the driver holds nothing of the three.
    EXPECT_EQ(driver.command(buffer), 0);
    EXPECT_EQ(buffer[1], 1u);
}

TEST_F(DriverRequests, ReceiveWithNoFrameEndsAsATimeOut) {
    openPortOnCard();
    uint32_t frame[FRAME_BUFFER_WORDS] = {20};
    const DraveloError e = thrownBy([&] { driver.readFrame(frame); });
    EXPECT_EQ(e.code, 8);  // the driver's status 7 or the host's own wait, whichever ends first
}

using FrameWords = std::array<uint32_t, FRAME_BUFFER_WORDS>;

// How long a receive request may take to reach the driver; also the read's
// own wait, which bounds how long its thread can outlive a fault.
constexpr std::chrono::seconds kRequestDeadline(5);

// The text of whatever f throws; empty when it returns.
std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const DraveloError& e) {
        return "DraveloError " + std::to_string(e.code) + ": " + e.text.ToStdString();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
    return std::string();
}

// Has the next receive request wait in the driver on another thread, queues
// a frame with that identifier and data once the request is there, and
// gives the buffer the request filled. A read that throws, or a request that
// does not reach the driver in time, is a failure of the test, not the end or
// a hang of the test program.
testing::AssertionResult nextFrame(SimProcess& sim, CanIntfLocal& driver, uint32_t id,
                                   FrameWords& next) {
    next = {static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kRequestDeadline).count())};
    const long long before = sim.show(0, "requests");
    std::atomic<bool> ended{false};
    std::string failure;
    std::thread reader([&] {
        failure = thrownText([&] { driver.readFrame(next.data()); });
        ended = true;
    });
    const auto arrived = [&] { return sim.show(0, "requests") != before; };
    const auto deadline = std::chrono::steady_clock::now() + kRequestDeadline;
    bool requested = arrived();
    while (!requested && !ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        requested = arrived();
    }
    const std::string queued =
        requested ? sim.control("rx 0 2 " + std::to_string(id) + " 2 0x11 0x22") : "";
    reader.join();
    if (!failure.empty()) return testing::AssertionFailure() << "the read threw " << failure;
    if (!requested)
        return testing::AssertionFailure() << "the receive request did not reach the driver";
    if (queued != "ok") return testing::AssertionFailure() << "queueing the frame: " << queued;
    return testing::AssertionSuccess();
}

// The helper's own faults are failures with their reason, in bounded time:
// a read that throws at once, and one whose request the watched port never
// sees (it goes to the other port, where no frame comes).
TEST_F(DriverRequests, NextFrameReportsAFailedReadInsteadOfEndingOrHangingTheProgram) {
    FrameWords next;
    CanIntfLocal notOpened;
    const testing::AssertionResult thrown = nextFrame(sim, notOpened, 0x222, next);
    EXPECT_FALSE(thrown);
    EXPECT_THAT(thrown.message(), testing::HasSubstr("the read threw DraveloError 10: "));

    CanIntfLocal otherPort;
    otherPort.open(1);
    uint32_t open[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_OPEN)};
    otherPort.command(open);
    const auto before = std::chrono::steady_clock::now();
    const testing::AssertionResult lost = nextFrame(sim, otherPort, 0x222, next);
    EXPECT_FALSE(lost);
    EXPECT_THAT(lost.message(), testing::HasSubstr("the read threw DraveloError 8: "));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2 * kRequestDeadline);
}

TEST_F(DriverRequests, CompletionCrossingTheCancelIsTheRequestsResult) {
    openPortOnCard();
    ASSERT_EQ(sim.control("rx 0 8 0x111 1 0xAA 0xAA 0xAA 0xAA 0xAA 0xAA 0xAA 0xAA"), "ok");
    // The driver completes the next request only as the host cancels it after
    // its wait: the completion crosses the cancel, ahead of the acknowledgement.
    ASSERT_EQ(sim.control("cross 0"), "ok");
    uint32_t frame[FRAME_BUFFER_WORDS] = {30,         0x5A5A5A5A, 0x5A5A5A5A,
                                          0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A};
    EXPECT_EQ(driver.readFrame(frame), 0);
    const uint32_t expected[FRAME_BUFFER_WORDS] = {30, 1, 0x111, 8, 0xAAAAAAAA, 0xAAAAAAAA};
    for (int i = 0; i < FRAME_BUFFER_WORDS; ++i) EXPECT_EQ(frame[i], expected[i]) << i;

    // The acknowledgement that still follows is no answer to the next request,
    // and nothing more of the first reaches its buffer.
    FrameWords next;
    ASSERT_TRUE(nextFrame(sim, driver, 0x222, next));
    EXPECT_EQ(next[2], 0x222u);
    EXPECT_EQ(next[4], 0x2211u);
    for (int i = 0; i < FRAME_BUFFER_WORDS; ++i) EXPECT_EQ(frame[i], expected[i]) << i;
}

TEST_F(DriverRequests, DriverSlowToAcknowledgeHoldsNoCallerAndItsLateCompletionIsDropped) {
    openPortOnCard();
    ASSERT_EQ(sim.control("rx 0 8 0x111 1 0xAA 0xAA 0xAA 0xAA 0xAA 0xAA 0xAA 0xAA"), "ok");
    // The driver completes the next request, and so acknowledges its cancel,
    // only long after the host has given up on it.
    ASSERT_EQ(sim.control("late 0 1500"), "ok");
    uint32_t frame[FRAME_BUFFER_WORDS] = {50,         0x5A5A5A5A, 0x5A5A5A5A,
                                          0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A};
    const auto before = std::chrono::steady_clock::now();
    EXPECT_DRAVELO_ERROR(driver.readFrame(frame), 8, "Timeout waiting on CAN message");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - before);
    // A capture read must not hold its reader far past its wait.
    EXPECT_LT(took.count(), 1000);

    // Once the driver has sent the stale completion, the next request gets its
    // own answer, and the first buffer never sees the stale one.
    while (sim.show(0, "pending") != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FrameWords next;
    ASSERT_TRUE(nextFrame(sim, driver, 0x222, next));
    EXPECT_EQ(next[2], 0x222u);
    EXPECT_EQ(next[4], 0x2211u);
    for (int i = 1; i < FRAME_BUFFER_WORDS; ++i) EXPECT_EQ(frame[i], 0x5A5A5A5Au) << i;
}

TEST_F(DriverRequests, RequestCompletedAtOnceIsAnError) {
    ASSERT_EQ(sim.control("atonce 0"), "ok");
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_GET_BAUD)};
    EXPECT_DRAVELO_ERROR(driver.command(buffer), 10,
                         "IOCTL to driver unexpectedly successful, should have pended");
}

TEST_F(DriverRequests, FrameCompletedAtOnceIsKeptAndAnythingElseRefused) {
    openPortOnCard();
    const char* const atOnce = "IOCTL to driver unexpectedly successful, should have pended";
    // A frame already queued, and one that comes while the receive waits.
    ASSERT_EQ(sim.control("rx 0 1 0x333 3 0x33"), "ok");
    ASSERT_EQ(sim.control("atonce 0"), "ok");
    uint32_t frame[FRAME_BUFFER_WORDS] = {1000};
    EXPECT_EQ(driver.readFrame(frame), 0);
    EXPECT_EQ(frame[2], 0x333u);
    EXPECT_EQ(frame[4], 0x33u);
    ASSERT_EQ(sim.control("atonce 0"), "ok");
    FrameWords next;
    ASSERT_TRUE(nextFrame(sim, driver, 0x444, next));
    EXPECT_EQ(next[2], 0x444u);

    // A send, and a receive that ends at once without a frame (the port is
    // closed).
    ASSERT_EQ(sim.control("atonce 0"), "ok");
    uint32_t out[FRAME_BUFFER_WORDS] = {1000, 0, 0x555, 0};
    EXPECT_DRAVELO_ERROR(driver.writeFrame(out), 10, atOnce);
    uint32_t close[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_CLOSE)};
    ASSERT_EQ(driver.command(close), 0);
    ASSERT_EQ(sim.control("atonce 0"), "ok");
    uint32_t none[FRAME_BUFFER_WORDS] = {1000};
    EXPECT_DRAVELO_ERROR(driver.readFrame(none), 10, atOnce);
}

TEST_F(DriverRequests, VanishedDeviceFailsRequestsAndReopening) {
    ASSERT_EQ(sim.control("vanish 0"), "ok");
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_GET_BAUD)};
    const DraveloError e = thrownBy([&] { driver.command(buffer); });
    EXPECT_EQ(e.code, 10);
    // The system reports the lost connection as a broken pipe or a reset.
    const wxString broken = "Unexpected error received (32) communicating with CAN driver";
    const wxString reset = "Unexpected error received (104) communicating with CAN driver";
    EXPECT_TRUE(e.text == broken || e.text == reset) << e.text;
    EXPECT_DRAVELO_ERROR(driver.open(0), 5, "Unable to open CAN device \\\\.\\queltacan00\\0");
    EXPECT_FALSE(driver.isValid());
}

TEST_F(DriverRequests, DeviceVanishingUnderAPendingRequestFailsItsWait) {
    openPortOnCard();
    std::string result;
    const long long before = sim.show(0, "requests");
    std::thread reader([&] {
        FrameWords frame = {static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kRequestDeadline).count())};
        result = thrownText([&] { driver.readFrame(frame.data()); });
    });
    // Vanish only once the receive request is with the driver; a request
    // that never gets there fails the test once the read's own wait ends.
    const auto deadline = std::chrono::steady_clock::now() + kRequestDeadline;
    while (sim.show(0, "requests") == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(sim.control("vanish 0"), "ok");
    reader.join();
    EXPECT_EQ(result, "DraveloError 10: Unexpected error -1 received while waiting on CAN driver");
}

TEST(DriverDevices, CardNumbersPastTwoDigitsOpen) {
    SimProcess sim(101);
    ASSERT_TRUE(sim.ready()) << sim.error();
    CanIntfLocal driver;
    driver.open(201);
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_GET_BAUD)};
    EXPECT_EQ(driver.command(buffer), 0);
    EXPECT_EQ(sim.show(201, "requests"), 1);
}

TEST(DriverDevices, DevicePathTooLongForASocketCannotBeOpened) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    ::setenv("QUELTACAN_DIR", (sim.dir() + "/" + std::string(120, 'x')).c_str(), 1);
    CanIntfLocal driver;
    EXPECT_DRAVELO_ERROR(driver.open(0), 5, "Unable to open CAN device \\\\.\\queltacan00\\0");
    ::setenv("QUELTACAN_DIR", sim.dir().c_str(), 1);
}

}  // namespace
