// Sample words as a card might send them: finding the test frame, measuring
// it and tracing it must neither crash nor hang on any recording.
// Input: one byte choosing the port's parity, the capture clock and the bit
// rate, then up to 256 sample words, low byte first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/core/BusAnalyzer.h"
#include "tools/core/SignalTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (size < 1) return 0;
    static const int kBitRates[] = {1000000, 800000, 500000, 250000, 125000, 100000, 50000, 20000};
    BusAnalyzer a;
    a.diagnostics = sink;
    a.selectPort(data[0] & 1);
    a.setTiming((data[0] & 2) ? 25 : 40, kBitRates[(data[0] >> 2) & 7]);
    for (size_t i = 1; i + 1 < size && a.sampleCount < BusAnalyzer::MAX_SAMPLES; i += 2)
        a.samples[a.sampleCount++] = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
    const int start = a.findFrameStart();
    a.decodeCapture();
    if (start < 0 && a.fallingCount + a.risingCount + a.ackFallingCount + a.ackRisingCount != 0)
        std::abort();                        // nothing is measured without a test frame
    if (a.ackRisingCount > 1) std::abort();  // the delimiter's rise ends the measurement
    const SignalTrace trace = makeSignalTrace(a);
    for (size_t i = 1; i < trace.bits.size(); ++i)
        if (trace.bits[i].startTick < trace.bits[i - 1].startTick) std::abort();
    a.otherNodeTransmitted();
    return 0;
}
