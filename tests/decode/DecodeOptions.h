#pragma once

#include <string>
#include <vector>

// The decode tool's command line:
//   dravelo-decode [--mode raw|canopen|devicenet] [--detail] [--related]
//                  [--delta] [--element MASK:VALUE]... [--filter EXPR] FILE...
//   dravelo-decode [options] --capture PORT[:BITRATEINDEX]... --seconds S
struct DecodeOptions {
    struct CapturePort {
        int portIndex;
        int bitRateIndex;  // 0 when not given
    };

    int mode = 2;  // decoder mode as the program's -m: 1 raw, 2 CANopen, 3 DeviceNet
    bool detail = false;
    bool related = false;
    bool delta = false;
    std::vector<std::string> elements;  // "MASK:VALUE", in the order given
    bool hasFilter = false;
    std::string filter;
    std::vector<std::string> files;
    // Capture from card ports for the given time instead of reading files.
    std::vector<CapturePort> capture;
    double seconds = -1;
};

// 0 when the arguments are good; otherwise the exit status, after a message
// on standard error.
int parseDecodeOptions(int argc, char** argv, DecodeOptions& options);
