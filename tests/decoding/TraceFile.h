#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture/CanFrame.h"

// Reads the lines of a log file as the log writer writes them
// ("%9u CAN%d: 0x%08x - 0x%02x ...", "%9u RTR%d: 0x%08x", "%9u ERROR%d:").
inline std::vector<CanFrame> readTraceFile(const std::string& path) {
    std::vector<CanFrame> frames;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string time, kind, ident, dash, byte;
        if (!(words >> time >> kind)) continue;
        CanFrame f;
        f.timestamp = static_cast<uint32_t>(std::strtoul(time.c_str(), nullptr, 10));
        size_t prefix = 3;
        if (kind.rfind("CAN", 0) == 0) {
            f.setType(FRAME_DATA);
        } else if (kind.rfind("RTR", 0) == 0) {
            f.setType(FRAME_REMOTE);
        } else if (kind.rfind("ERROR", 0) == 0) {
            f.setType(FRAME_ERROR);
            prefix = 5;
        } else {
            continue;
        }
        f.port = static_cast<uint8_t>(std::atoi(kind.c_str() + prefix));
        if (words >> ident) f.id = static_cast<uint32_t>(std::strtoul(ident.c_str(), nullptr, 0));
        int n = 0;
        if (words >> dash)
            while (n < 8 && words >> byte)
                f.data[n++] = static_cast<uint8_t>(std::strtoul(byte.c_str(), nullptr, 0));
        f.setLength(static_cast<uint32_t>(n));
        frames.push_back(f);
    }
    return frames;
}
