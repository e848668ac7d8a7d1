#pragma once

#include <string>
#include <vector>

// One --traffic option: a traffic source on the bus of a port.
struct TrafficOption {
    enum Kind { CANOPEN, REPLAY, FLOOD };
    int portIndex = 0;
    Kind kind = FLOOD;
    std::string file;  // REPLAY: the log file
};

// The simulator's command line.
struct SimOptions {
    static constexpr int MAX_CARDS = 128;  // port indexes stay within one byte

    std::string dir;  // where the devices and the control socket live
    int cards = 1;
    bool help = false;
    std::vector<int> sharedBusCards;  // --shared-bus CARD
    std::vector<TrafficOption> traffic;
};

// Fills options from the command line; false with a reason on a bad one.
bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);

// The text of --help.
const char* simUsage();
