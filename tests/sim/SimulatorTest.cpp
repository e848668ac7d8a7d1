// The simulator as a program: its command line, start and stop, its control
// protocol, and the driver behaviour that the card layer does not show.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "capture/DraveloError.h"
#include "card/CanIntfLocal.h"
#include "card/CardOpcodes.h"
#include "card/DeviceHandle.h"
#include "card/DriverProtocol.h"
#include "tests/support/SimProcess.h"

namespace {

// Exit status and all output of one simulator run, standard error included.
struct RunResult {
    int status;
    std::string out;
};

// Runs the binary through the shell with standard error folded into the pipe, so refusals appear
// in out. The status is -1 when popen fails or the program ends other than by exiting, as on a
// signal.
RunResult runSim(const std::string& args) {
    const std::string command = SimProcess::binaryPath() + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    RunResult result{-1, ""};
    if (!pipe) return result;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.out.append(chunk, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(SimCommandLine, HelpAndRefusedOptions) {
    const RunResult help = runSim("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--cards N"), std::string::npos);
    EXPECT_NE(help.out.find("--dir DIR"), std::string::npos);
    EXPECT_NE(help.out.find("--traffic PORT:replay:FILE"), std::string::npos);
    // Non-numeric and out-of-range values, missing arguments and unknown options each end the run
    // with status 2 and the usage text.
    for (const char* bad :
         {"--cards 129", "--cards -1", "--cards x", "--dir", "--bogus", "--traffic 0",
          "--traffic x:flood", "--traffic 0:bogus", "--traffic 0:replay:", "--traffic 2:flood",
          "--traffic -1:flood", "--shared-bus 1", "--shared-bus x", "--shared-bus"}) {
        const RunResult r = runSim(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << bad;
    }
}

TEST(SimCommandLine, AReplayFileThatCannotBeReadStopsTheStart) {
    TempDir dir;
    const RunResult r =
        runSim("--dir " + dir.path() + " --traffic 1:replay:" + dir.file("none.log"));
    // A replay file that cannot be opened is a start failure: status 1 with a single line naming
    // the option, not a usage error.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "queltacan-sim: --traffic 1: Unable to open log file: " +
                         dir.file("none.log") + "\n");
}

TEST(SimLifecycle, ReadyThenCleanExitOnSigtermRemovingItsSockets) {
    SimProcess sim(2);
    ASSERT_TRUE(sim.ready()) << sim.error();
    const std::string dir = sim.dir();
    // Each port has a socket under a directory per card, two ports per card, so with two cards
    // there is queltacan01/1 but no queltacan02.
    EXPECT_TRUE(std::filesystem::exists(dir + "/queltacan01/1"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/control"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/queltacan02/0"));
    // Stopping returns the exit status, 0 here, and afterwards neither the port sockets nor the
    // control socket remain.
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/queltacan00/0"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/control"));
}

TEST(SimLifecycle, NoCardsMeansNoDevices) {
    SimProcess sim(0);
    ASSERT_TRUE(sim.ready()) << sim.error();
    // With no cards the control socket still answers, but opening port 0 throws.
    EXPECT_EQ(sim.control("ping"), "ok");
    CanIntfLocal driver;
    EXPECT_THROW(driver.open(0), DraveloError);
}

TEST(SimControl, RefusesWhatItCannotDo) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"bogus", "error unknown command bogus"},
        {"", "error empty command"},
        {"fail 0", "error wrong number of words for fail"},
        {"fail 2 1", "error no port 2"},
        {"fail 0 x1", "error bad number x1"},
        {"fail 0 -1", "error bad number -1"},
        {"fail 0 0x100000000", "error bad number 0x100000000"},
        {"fail 0 0", "error fail needs a non-zero status (0 is success)"},
        {"fail 0 0x0 2", "error fail needs a non-zero status (0 is success)"},
        {"card 1 serial 5", "error no card 1"},
        {"card 0 colour 5", "error no card field colour"},
        {"port 0 speed 5", "error no port field speed"},
        {"rx 0 0 1 now", "error port 0 is not open"},
        {"rx 0 0 1 now 1 2 3 4 5 6 7 8 9", "error wrong number of words for rx"},
        {"lastsent 0", "ok none"},
    };
    // Each refused line gets an error naming its cause. 0x0 still counts as zero, a negative
    // number or one over 32 bits is refused, and lastsent on a port that sent nothing answers ok
    // none.
    for (const auto& c : cases) EXPECT_EQ(sim.control(c.line), c.reply) << c.line;
    EXPECT_EQ(sim.show(0, "faults"), 0);  // nothing refused was queued
}

// Talks to port 0's device through a bare DeviceHandle, so raw status words and byte counts are
// seen rather than thrown errors.
class RawDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ready()) << sim.error();
        int error = 0;
        ASSERT_TRUE(handle.open(CanIntfLocal::deviceName(0).mb_str(), error)) << error;
    }

    // One request waited for without limit; returns the bytes the driver sent.
    uint32_t request(uint32_t code, uint32_t* buffer, uint32_t bytesIn, uint32_t capacity) {
        // Each request here is expected to complete later, not at once, and is waited out without
        // limit; transferred is the byte count the driver wrote back.
        DeviceHandle::Request r;
        EXPECT_EQ(handle.start(r, code, buffer, bytesIn, capacity), 0);
        EXPECT_EQ(handle.wait(r, DeviceHandle::WAIT_FOREVER), DeviceHandle::WAIT_DONE);
        EXPECT_FALSE(r.completedAtOnce);
        return r.transferred;
    }

    uint32_t command(uint32_t word, uint32_t param = 0) {
        uint32_t buffer[COMMAND_BUFFER_WORDS] = {word, param};
        // The input covers the command word and one 4-byte word per parameter, the count being the
        // low six bits of the word: a word with count 1 sends 8 bytes.
        request(IOCTL_CAN_COMMAND, buffer, 4 + 4 * (word & 0x3F), COMMAND_BUFFER_BYTES);
        return buffer[0];
    }

    SimProcess sim{1};
    DeviceHandle handle;
};

TEST_F(RawDevice, ReceiveWithoutAFrameCompletesWithStatus7AtItsWait) {
    ASSERT_EQ(command(commandWord(OPCODE_OPEN)), 0u);
    // The first frame word carries the wait; with no frame queued, only a 4-byte status word of 7
    // comes back.
    uint32_t frame[FRAME_BUFFER_WORDS] = {20, 1, 2, 3, 4, 5};
    EXPECT_EQ(request(IOCTL_CAN_RECEIVE, frame, FRAME_BUFFER_BYTES, FRAME_BUFFER_BYTES), 4u);
    EXPECT_EQ(frame[0], 7u);
}

TEST_F(RawDevice, FrameRequestsOnAClosedPortOrOfTheWrongSizeAreRefused) {
    uint32_t frame[FRAME_BUFFER_WORDS] = {20};
    // A closed port, an input of 20 bytes instead of a whole frame buffer, and an unknown request
    // code each return only a 4-byte status.
    EXPECT_EQ(request(IOCTL_CAN_SEND, frame, FRAME_BUFFER_BYTES, FRAME_BUFFER_BYTES), 4u);
    EXPECT_EQ(frame[0], uint32_t{DRIVER_PORT_CLOSED});
    ASSERT_EQ(command(commandWord(OPCODE_OPEN)), 0u);
    frame[0] = 20;
    EXPECT_EQ(request(IOCTL_CAN_RECEIVE, frame, 20, FRAME_BUFFER_BYTES), 4u);
    EXPECT_EQ(frame[0], uint32_t{DRIVER_BAD_PARAMETER});
    EXPECT_EQ(request(0x22200C, frame, FRAME_BUFFER_BYTES, FRAME_BUFFER_BYTES), 4u);
    EXPECT_EQ(frame[0], uint32_t{DRIVER_BAD_COMMAND});
}

TEST_F(RawDevice, CommandsAnswerAsACardDoes) {
    // Replies carry a status in the high half and the result word count in the low: 0x00020000 is
    // status 2 with no result. The cases run in order, so the close comes before the first open
    // and the last value read follows the open.
    const struct {
        uint32_t word, param, reply;
    } cases[] = {
        {commandWord(OPCODE_GET_BAUD), 0, 0x00000001},       // one result word
        {commandWord(OPCODE_SET_BAUD, 1), 0, 0x00020000},    // rate code 0
        {commandWord(OPCODE_SET_BAUD, 1), 9, 0x00020000},    // rate code 9
        {commandWord(OPCODE_SET_BAUD), 0, 0x00020000},       // its parameter missing
        {commandWord(OPCODE_READ_VALUE, 1), 6, 0x00020000},  // no value 6
        {commandWord(OPCODE_PORT_MODE, 1), 2, 0x00020000},
        {commandWord(OPCODE_GET_BAUD) | COMMAND_MODIFIER_VERIFY, 0, 0x00020000},
        {commandWord(0x99), 0, 0x00010000},          // no such opcode
        {commandWord(OPCODE_CLOSE), 0, 0x00040000},  // closing a closed port
        {commandWord(OPCODE_OPEN), 0, 0x00000000},
        {commandWord(OPCODE_OPEN), 0, 0x00030000},  // opened twice
        {commandWord(OPCODE_READ_VALUE, 1), 5, 0x00000001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command(c.word, c.param), c.reply) << std::hex << c.word << " " << c.param;
}

TEST_F(RawDevice, ReplyFitsTheOutputCapacity) {
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_CARD_INFO), 0xEE, 0xEE, 0xEE};
    // With an output capacity of 8 bytes only the reply word and one result word are written,
    // though the reply still counts 3 result words.
    EXPECT_EQ(request(IOCTL_CAN_COMMAND, buffer, 4, 8), 8u);
    EXPECT_EQ(buffer[0], 3u);
    EXPECT_EQ(buffer[2], 0xEEu);  // past the capacity: untouched
}

TEST_F(RawDevice, ReceiveQueueIsBoundedAndCountsOverruns) {
    ASSERT_EQ(command(commandWord(OPCODE_OPEN)), 0u);
    // One frame more than the queue holds: 4096 stay queued, one overrun is counted, and closing
    // the port empties the queue.
    for (int i = 0; i < 4097; ++i) ASSERT_EQ(sim.control("rx 0 0 1 now"), "ok");
    EXPECT_EQ(sim.show(0, "queued"), 4096);
    EXPECT_EQ(sim.show(0, "overruns"), 1);
    ASSERT_EQ(command(commandWord(OPCODE_CLOSE)), 0u);
    EXPECT_EQ(sim.show(0, "queued"), 0);
}

TEST_F(RawDevice, FailStrikesWithItsNonZeroStatusOnly) {
    ASSERT_EQ(command(commandWord(OPCODE_OPEN)), 0u);
    ASSERT_EQ(sim.control("fail 0 0"), "error fail needs a non-zero status (0 is success)");
    // The next receive gets its frame, not a bare status 0.
    ASSERT_EQ(sim.control("rx 0 1 0x7 5 0x42"), "ok");
    uint32_t frame[FRAME_BUFFER_WORDS] = {1000};
    EXPECT_EQ(request(IOCTL_CAN_RECEIVE, frame, FRAME_BUFFER_BYTES, FRAME_BUFFER_BYTES), 24u);
    EXPECT_EQ(frame[2], 7u);
    EXPECT_EQ(frame[4], 0x42u);
    // A failure waits in the queue until it strikes.
    ASSERT_EQ(sim.control("fail 0 6"), "ok");
    EXPECT_EQ(sim.show(0, "faults"), 1);
    uint32_t failed[FRAME_BUFFER_WORDS] = {1000};
    EXPECT_EQ(request(IOCTL_CAN_RECEIVE, failed, FRAME_BUFFER_BYTES, FRAME_BUFFER_BYTES), 4u);
    EXPECT_EQ(failed[0], uint32_t{DRIVER_INTERNAL});
    EXPECT_EQ(sim.show(0, "faults"), 0);
}

TEST_F(RawDevice, LateAndCrossingFaultsStrikeAReceiveWhenItsWaitEnds) {
    ASSERT_EQ(command(commandWord(OPCODE_OPEN)), 0u);
    for (const bool crossing : {true, false}) {
        SCOPED_TRACE(crossing ? "cross" : "late");
        ASSERT_EQ(sim.control(crossing ? "cross 0" : "late 0 600"), "ok");
        // The large wait in the first word keeps the receive open through the steps below.
        uint32_t frame[FRAME_BUFFER_WORDS] = {60000};
        DeviceHandle::Request r;
        ASSERT_EQ(handle.start(r, IOCTL_CAN_RECEIVE, frame, FRAME_BUFFER_BYTES, FRAME_BUFFER_BYTES),
                  0);
        // Once the fault has struck, the request waits in the driver for a frame.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls until the queued fault has been taken by this receive, giving up after ten seconds
        // only against a hang.
        while (sim.show(0, "faults") != 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_EQ(sim.show(0, "faults"), 0);
        const auto came = std::chrono::steady_clock::now();
        ASSERT_EQ(sim.control("rx 0 1 0x9 5 0x42"), "ok");
        // Though a frame is now queued, the fault keeps the reply back past a 100 ms wait.
        EXPECT_EQ(handle.wait(r, 100), DeviceHandle::WAIT_TIMED_OUT);  // held back
        if (crossing) {
            EXPECT_TRUE(handle.cancel(r));  // sent just before the acknowledgement
        } else {
            // A late fault releases the reply no sooner than 600 ms after the frame came.
            EXPECT_EQ(handle.wait(r, DeviceHandle::WAIT_FOREVER), DeviceHandle::WAIT_DONE);
            EXPECT_GE(std::chrono::steady_clock::now() - came, std::chrono::milliseconds(600));
        }
        // Either way the frame is delivered whole, even after the cancel in the crossing case, and
        // no request stays pending.
        EXPECT_EQ(r.transferred, 24u);
        EXPECT_EQ(frame[2], 9u);
        EXPECT_EQ(sim.show(0, "pending"), 0);
    }
}

}  // namespace
