// The simulator's buses and traffic, seen through the card layer: frames
// timed by their bits at the port's bit rate, shared buses, the transmit
// queue, and the CANopen and replay traffic. Time stamps come from the
// simulator's own bus clock, so their spacing is exact however late the
// frames are read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/CanFrame.h"
#include "capture/Utils.h"
#include "card/CanIntf.h"
#include "tests/card/CardTestSupport.h"
#include "tests/support/SimProcess.h"

namespace {

constexpr int kWaitMs = 5000;  // only against a hang

std::unique_ptr<CanIntf> openPort(int portIndex, int bitRateIndex) {
    auto port = std::make_unique<CanIntf>(portIndex);
    port->setBaud(bitRateIndex);
    port->open();
    return port;
}

std::vector<CanFrame> readFrames(CanIntf& port, int n) {
    std::vector<CanFrame> frames(static_cast<size_t>(n));
    for (CanFrame& f : frames) port.read(f, kWaitMs);
    return frames;
}

TEST(SimFlood, FramesFollowEachOtherAtTheirBitTimeWithoutAGapInTheirSequence) {
    SimProcess sim(2, {"--traffic", "0:flood", "--traffic", "3:flood"});
    ASSERT_TRUE(sim.ready()) << sim.error();
    const struct {
        int port;
        int bitRateIndex;
        uint32_t spacing;  // microseconds: 112 bits
    } cases[] = {
        {0, 0, 112}, {0, 1, 140}, {0, 4, 896}, {0, 7, 5600}, {3, 2, 224},
    };
    bool firstOnPort0 = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " rate " << c.bitRateIndex);
        auto port = openPort(c.port, c.bitRateIndex);
        const std::vector<CanFrame> frames = readFrames(*port, 30);
        // The bus runs only while a port listens: its first frame is number 0.
        if (c.port == 0 && firstOnPort0) {
            EXPECT_EQ(getU32(frames[0].data), 0u);
        }
        firstOnPort0 = firstOnPort0 && c.port != 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].id, 0x100u + c.port);
            EXPECT_EQ(frames[i].type(), uint32_t{FRAME_DATA});
            EXPECT_EQ(frames[i].length(), 8u);
            if (i == 0) continue;
            EXPECT_EQ(getU32(frames[i].data), getU32(frames[i - 1].data) + 1) << i;
            EXPECT_EQ(frames[i].timestamp - frames[i - 1].timestamp, c.spacing) << i;
        }
    }
    EXPECT_EQ(sim.show(0, "overruns"), 0);
}

TEST(SimBus, FramesSentReachTheOtherListeningPortsOfTheSameBusOnly) {
    SimProcess sim(2, {"--shared-bus", "1"});
    ASSERT_TRUE(sim.ready()) << sim.error();
    const struct {
        const char* what;
        int from, to;
        int toRate;
        bool heard;
    } cases[] = {
        {"a bus per port", 0, 1, 2, false},
        {"shared bus", 2, 3, 2, true},
        {"shared bus, the other way", 3, 2, 2, true},
        {"shared bus, receiver at another bit rate", 2, 3, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sender = openPort(c.from, 2);
        auto receiver = openPort(c.to, c.toRate);
        CanFrame frame;
        frame.setType(FRAME_DATA);
        frame.setLength(3);
        frame.id = 0x1234567 | ID_EXTENDED;
        frame.data[0] = 0xAB;
        frame.data[2] = 0xCD;
        const long long before = sim.show(c.from, "onbus");
        const long long fromBefore = sim.show(c.from, "received");
        const long long toBefore = sim.show(c.to, "received");
        sender->write(frame, kWaitMs);
        for (int i = 0; i < 100000 && sim.show(c.from, "onbus") == before; ++i) {
        }
        ASSERT_EQ(sim.show(c.from, "onbus"), before + 1);
        EXPECT_EQ(sim.show(c.from, "received"), fromBefore) << "a port does not hear itself";
        EXPECT_EQ(sim.show(c.to, "received"), toBefore + (c.heard ? 1 : 0));
        if (!c.heard) continue;
        CanFrame got;
        receiver->read(got, kWaitMs);
        EXPECT_EQ(got.id, frame.id);
        EXPECT_EQ(got.length(), 3u);
        EXPECT_EQ(got.data[0], 0xAB);
        EXPECT_EQ(got.data[2], 0xCD);
        EXPECT_EQ(got.port, c.to);
    }
}

TEST(SimBus, AFullTransmitQueueIsABusyCard) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    auto port = openPort(0, 0);
    ASSERT_EQ(sim.control("port 0 ratecode 9"), "ok");  // no known rate: the bus stands still
    CanFrame frame;
    frame.setLength(1);
    frame.id = 0x10;
    for (int i = 0; i < 64; ++i) port->write(frame, kWaitMs);
    EXPECT_DRAVELO_ERROR(port->write(frame, kWaitMs), 7, "CAN card busy error");
    EXPECT_EQ(sim.show(0, "onbus"), 0);
    ASSERT_EQ(sim.control("port 0 ratecode 1"), "ok");
    for (int i = 0; i < 100000 && sim.show(0, "onbus") < 64; ++i) {
    }
    EXPECT_EQ(sim.show(0, "onbus"), 64);
}

// What a frame is expected to be: identifier, first bytes, and its time
// stamp counted from the first frame's.
struct Expected {
    uint32_t id;
    std::vector<uint8_t> data;
    uint32_t at;
};

void expectFrames(const std::vector<CanFrame>& got, const std::vector<Expected>& expected) {
    ASSERT_GE(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].id, expected[i].id);
        EXPECT_EQ(got[i].timestamp - got[0].timestamp, expected[i].at);
        ASSERT_EQ(got[i].length(), expected[i].data.size());
        for (size_t b = 0; b < expected[i].data.size(); ++b)
            EXPECT_EQ(got[i].data[b], expected[i].data[b]);
    }
}

TEST(SimCanopen, TheNetworkBootsIsStartedAndRunsItsCycle) {
    SimProcess sim(1, {"--traffic", "0:canopen"});
    ASSERT_TRUE(sim.ready()) << sim.error();
    auto port = openPort(0, 2);  // 2 us per bit
    // Boot-ups 1 ms apart, the NMT start at 50 ms, SYNC at 100 ms and the
    // PDOs 0.5 ms after its 48 bits, each after the one before it.
    expectFrames(readFrames(*port, 8),
                 {
                     {0x705, {0x00}, 0},
                     {0x70A, {0x00}, 1000},
                     {0x721, {0x00}, 2000},
                     {0x000, {0x01, 0x00}, 50000},
                     {0x080, {}, 100000},
                     {0x185, {0x01, 0x00, 0x25, 0x00}, 100596},
                     {0x18A, {0x01, 0x00, 0x89, 0x00, 0x01, 0x01}, 100756},
                     {0x1A1, {0x01, 0x00, 0xED, 0x00, 0x01, 0x02, 0x00, 0xFF}, 100948},
                 });
    // Then, within two seconds, an SDO read answered 1 ms after its 112
    // bits, heartbeats and an emergency.
    uint32_t requestAt = 0;
    bool answered = false, heartbeat = false, emergency = false;
    for (int i = 0; i < 400 && !(answered && heartbeat && emergency); ++i) {
        CanFrame f;
        port->read(f, kWaitMs);
        const std::vector<uint8_t> data(f.data, f.data + f.length());
        if (f.id == 0x605) {
            EXPECT_EQ(data, (std::vector<uint8_t>{0x40, 0x00, 0x10, 0x00, 0, 0, 0, 0}));
            requestAt = f.timestamp;
        } else if (f.id == 0x585) {
            EXPECT_EQ(data, (std::vector<uint8_t>{0x43, 0x00, 0x10, 0x00, 0x91, 0x01, 0x00, 0x00}));
            EXPECT_EQ(f.timestamp - requestAt, 224u + 1000u);
            answered = true;
        } else if (f.id == 0x705) {
            EXPECT_EQ(data, std::vector<uint8_t>{0x05});
            heartbeat = true;
        } else if (f.id == 0x085) {
            EXPECT_EQ(data, (std::vector<uint8_t>{0x10, 0x42, 0x01, 0, 0, 0, 0, 0}));
            emergency = true;
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(heartbeat);
    EXPECT_TRUE(emergency);
}

TEST(SimReplay, ALogFileIsReplayedWithItsTimeStamps) {
    TempDir dir;
    writeWholeFile(dir.file("trace.log"),
                   "1000 CAN0: 0x123 - 0x01 0x02\n"
                   "not a frame\n"
                   "1500 RTR1: 0x7FF\n"
                   "9000 CAN0: 0x21ABCDEF - 0xAA\n"
                   "8000 CAN0: 0x10 -\n");
    SimProcess sim(1, {"--traffic", "0:replay:" + dir.file("trace.log")});
    ASSERT_TRUE(sim.ready()) << sim.error();
    auto port = openPort(0, 2);
    const std::vector<CanFrame> frames = readFrames(*port, 4);
    // A time that goes back is no pause: the last frame follows the 76 bits
    // of the one before it.
    expectFrames(frames, {
                             {0x123, {0x01, 0x02}, 0},
                             {0x7FF, {}, 500},
                             {0x1ABCDEF | ID_EXTENDED, {0xAA}, 8000},
                             {0x10, {}, 8000 + 152},
                         });
    EXPECT_EQ(frames[1].type(), uint32_t{FRAME_REMOTE});
    CanFrame more;
    // The file has ended: no frame within the wait (the host's or the driver's
    // time-out, whichever comes first).
    EXPECT_EQ(thrownBy([&] { port->read(more, 300); }).code, 8);
}

}  // namespace
