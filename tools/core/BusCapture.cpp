// The recording: command 0xC arms the card's capture, the test frame goes
// out, the capture status is polled until it stands still, and the sample
// words are read out page by page.
#include <chrono>
#include <cstring>
#include <thread>

#include "capture/CanFrame.h"
#include "card/CanIntf.h"
#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"
#include "tools/core/BusAnalyzer.h"

namespace {
constexpr uint32_t CAPTURE_ARM = 0;
constexpr uint32_t CAPTURE_STATUS = 2;
constexpr uint32_t CAPTURE_READ = 3;
constexpr int STATUS_POLLS = 20;
constexpr int TEST_FRAME_WAIT_MS = 100;
// The offset travels in the upper 16 bits of the read-out parameter; a card
// that keeps sending words past that ends the read-out there.
constexpr uint32_t READ_OFFSET_LIMIT = 0x10000;

// Command 0xC with one parameter; the reply is left in buffer.
void captureCommand(CanIntf& intf, uint32_t (&buffer)[COMMAND_BUFFER_WORDS], uint32_t parameter) {
    std::memset(buffer, 0, sizeof buffer);
    buffer[0] = commandWord(OPCODE_BUS_CAPTURE, 1);
    buffer[1] = parameter;
    intf.command(buffer);
}
}  // namespace

int BusAnalyzer::capture(CanIntf& intf) {
    uint32_t buffer[COMMAND_BUFFER_WORDS];
    captureCommand(intf, buffer, CAPTURE_ARM);

    CanFrame testFrame;  // data frame, length 0, 11-bit identifier 0
    intf.write(testFrame, TEST_FRAME_WAIT_MS);

    int previousStatus = -1;
    for (int poll = 0; poll < STATUS_POLLS; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        captureCommand(intf, buffer, CAPTURE_STATUS);
        const int status = static_cast<int>(buffer[1]);
        if (status == previousStatus) break;
        previousStatus = status;
    }

    sampleCount = 0;
    uint32_t offset = 0;
    while (offset < READ_OFFSET_LIMIT) {
        captureCommand(intf, buffer, (offset << 16) | CAPTURE_READ);
        const uint32_t k = buffer[0] & COMMAND_COUNT_MASK;
        if (k == 0) break;
        offset += 2 * k;
        for (uint32_t i = 1; i <= k; ++i) {
            if (sampleCount < MAX_SAMPLES)
                samples[sampleCount++] = static_cast<uint16_t>(buffer[i] >> 16);
            if (sampleCount < MAX_SAMPLES)
                samples[sampleCount++] = static_cast<uint16_t>(buffer[i]);
        }
    }
    // Another node's traffic can fill the recording before the test frame
    // gets onto the bus; then there is nothing of ours to measure.
    return findFrameStart() < 0 && otherNodeTransmitted() ? 1 : 0;
}
