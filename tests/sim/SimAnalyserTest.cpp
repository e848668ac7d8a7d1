// The simulated card's bus capture (command 0xC) as the driver sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CanFrame.h"
#include "capture/DraveloError.h"
#include "card/CanIntf.h"
#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"
#include "tests/support/SimProcess.h"

namespace {

// Sends the capture command with its one parameter word and returns the count field of the reply
// word. The buffer is zeroed first so nothing from an earlier call lingers, and any result words
// land in b[1] onwards.
uint32_t capture(CanIntf& intf, uint32_t parameter, uint32_t (&b)[COMMAND_BUFFER_WORDS]) {
    std::fill(std::begin(b), std::end(b), 0);
    b[0] = commandWord(OPCODE_BUS_CAPTURE, 1);
    b[1] = parameter;
    intf.command(b);
    return b[0] & COMMAND_COUNT_MASK;
}

// Pages through the recording with read parameter 3 and the sample offset in the high 16 bits.
// Each result word packs two 16-bit samples, high half first, so three words returned move the
// offset by 6; a reply with no words ends the read.
std::vector<uint16_t> readOut(CanIntf& intf) {
    std::vector<uint16_t> words;
    uint32_t b[COMMAND_BUFFER_WORDS];
    for (uint32_t offset = 0;;) {
        const uint32_t k = capture(intf, (offset << 16) | 3, b);
        if (k == 0) return words;
        offset += 2 * k;
        for (uint32_t i = 1; i <= k; ++i) {
            words.push_back(static_cast<uint16_t>(b[i] >> 16));
            words.push_back(static_cast<uint16_t>(b[i]));
        }
    }
}

TEST(SimBusCapture, RecordsTheFrameSentAfterArming) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    CanIntf intf(1);
    uint32_t b[COMMAND_BUFFER_WORDS];
    // Parameter 0 arms the capture; parameter 2 then answers with one word, the number of samples
    // recorded.
    capture(intf, 0, b);
    EXPECT_EQ(capture(intf, 2, b), 1u);
    EXPECT_EQ(b[1], 0u);  // nothing sent yet: nothing recorded
    EXPECT_TRUE(readOut(intf).empty());

    intf.open();
    intf.write(CanFrame(), 100);
    capture(intf, 2, b);
    const uint32_t count = b[1];
    const std::vector<uint16_t> words = readOut(intf);
    // The count is in samples, the same 16-bit units that readOut collects.
    ASSERT_EQ(words.size(), count);
    EXPECT_EQ(count % 2, 0u);
    // The trigger: port 1's transmit line falls, its receive line and port
    // 0's lines are recessive, one tick counted.
    EXPECT_EQ(words[0], 0xB000);
    // 150 ns later at 40 MHz (6 ticks): the receive line follows.
    EXPECT_EQ(words[1], 0x3005);
    // Arming again forgets the recording.
    capture(intf, 0, b);
    capture(intf, 2, b);
    EXPECT_EQ(b[1], 0u);
}

TEST(SimBusCapture, RefusedParametersAndControlErrors) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    CanIntf intf(0);
    uint32_t b[COMMAND_BUFFER_WORDS];
    // Parameters 1 and 4, and 2 with an offset in its high half, are each refused as bad
    // parameters.
    for (uint32_t parameter : {1u, 4u, 0x10002u}) {
        try {
            capture(intf, parameter, b);
            ADD_FAILURE() << parameter;
        } catch (const DraveloError& e) {
            EXPECT_EQ(e.code, 1);
            EXPECT_EQ(e.text, "CAN driver reported a bad parameter");
        }
    }
    // Once analyser 0 is told to refuse, even arming fails, and with a bad command code rather
    // than a bad parameter.
    EXPECT_EQ(sim.control("analyser 0 refuse 1"), "ok");
    try {
        capture(intf, 0, b);
        ADD_FAILURE();
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.text, "CAN driver reported a bad command code");
    }
    EXPECT_EQ(sim.control("analyser 2"), "error no port 2");
    EXPECT_EQ(sim.control("analyser 0 colour 1"), "error no analyser field colour");
    EXPECT_EQ(sim.control("analyser 0 stub x"), "error bad number x");
    EXPECT_EQ(sim.control("analyser 0 stub"), "error wrong number of words for analyser");
    EXPECT_EQ(sim.control("analyser 1"),
              "ok falling=150 rising=175 ackfalling=300 ackrising=250 ack=1 stub=0 busy=0 "
              "refuse=0 arms=0 words=0");
}

}  // namespace
