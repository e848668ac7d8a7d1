#pragma once

#include <vector>

class BusAnalyzer;

// The last recording of a run as the signal window draws it: the port's two
// lines against time, and the bits decoded from the test frame.
struct SignalTrace {
    struct Change {
        long tick;  // since the first sample word
        int tx;
        int rx;
    };
    struct Bit {
        long startTick;
        int level;
        bool stuff;
        int number;  // frame bit number (the start of frame is 1); stuff bits carry the last one
    };

    double nsPerSample = 0;
    long endTick = 0;             // time of the last sample word
    std::vector<Change> changes;  // the levels from each sample word on
    std::vector<Bit> bits;        // empty when no test frame was found
    long ackStartTick = -1;       // the acknowledge slot, -1 when not reached
    long ackEndTick = -1;

    double microseconds(long tick) const { return tick * nsPerSample / 1000.0; }
};

// The trace of the analyser's current recording.
SignalTrace makeSignalTrace(const BusAnalyzer& analyzer);
