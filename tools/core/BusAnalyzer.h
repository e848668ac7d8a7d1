#pragma once

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <vector>

class CanIntf;

// What one delay value shows: its class (0 none seen, 1 good, 2 slow,
// 3 very slow) and its text.
struct DelayRating {
    int delayClass = 0;
    wxString text;
};

// How a run ended.
enum class RunOutcome {
    COMPLETED,       // all passes recorded and measured
    FAILED,          // an error ended the passes; the results hold what was measured
    NEEDS_FIRMWARE,  // the card refused the capture command (code 1): no results
    BUS_BUSY,        // a recording held other nodes' traffic instead of the test frame
};

struct RunResult {
    RunOutcome outcome = RunOutcome::COMPLETED;
    wxString errorText;  // FAILED: the error's text
};

// The bus analyser without its window: has the card record its own bus
// lines while it sends one test frame, finds the test frame in the
// recording and measures how the receive line follows the transmit line.
class BusAnalyzer {
public:
    static constexpr int MAX_SAMPLES = 256;
    static constexpr int PASSES = 50;
    static constexpr int EDGE_LOW_NS = 220;
    static constexpr int EDGE_HIGH_NS = 400;

    // Sample-word line bits and the sums of the port (even: the card's port
    // 0, odd: its port 1); the sums and counts start again.
    void selectPort(int portIndex);
    // The sample clock of the card and the port's bit rate.
    void setTiming(int captureClockMHz, int bitsPerSecond);

    // One whole run on a port at a bit-rate index: PASSES recordings, each
    // measured into the sums. Errors are caught and reported in the result.
    RunResult run(int portIndex, int bitRateIndex);

    // One recording into samples / sampleCount on the open port; 1 when the
    // recording shows other nodes' traffic and no test frame, else 0.
    int capture(CanIntf& intf);
    int findFrameStart() const;
    bool decodesFrameAt(int start) const;
    void decodeCapture();
    // Whether the receive line went dominant while the transmit line stayed
    // recessive: only another node drives the bus then.
    bool otherNodeTransmitted() const;

    // One delay value from its count and sum in ticks, against limits in ns.
    DelayRating rateDelay(int count, int sum, int lowNs, int highNs) const;
    // The four delays of the run (falling, rising, ACK falling, ACK rising).
    void rateAll(DelayRating out[4]) const;
    // The advice for the four classes and the unexpected edges, in order.
    static wxString advice(const int classes[4], int unexpectedEdges);

    int level(uint16_t word, uint16_t mask) const { return (word & mask) == mask ? 1 : 0; }

    double nsPerSample = 0;
    int samplesPerBit = 0;
    double bitNs = 0;
    uint16_t samples[MAX_SAMPLES] = {};
    int sampleCount = 0;
    uint16_t txMask = 0x1000;
    uint16_t rxMask = 0x2000;
    int fallingSum = 0, risingSum = 0, ackFallingSum = 0, ackRisingSum = 0;
    int fallingCount = 0, risingCount = 0, ackFallingCount = 0, ackRisingCount = 0;
    int unexpectedEdges = 0;
    // Where the diagnostic lines go.
    std::FILE* diagnostics = stdout;

private:
    void printBadRx(int bitCount, int word) const;
};
