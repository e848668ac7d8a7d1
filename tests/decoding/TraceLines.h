#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture/CanFrame.h"

// Reads the frames of a text log for tests: "TIME CANp: 0xID - BYTES",
// "TIME RTRp: 0xID" and "TIME ERRORp: ..." lines. Only what the traces
// beside the project hold; the program's own log reader is tested apart.
inline std::vector<CanFrame> readTraceFrames(const std::string& path) {
    std::vector<CanFrame> frames;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string time, kind, id, dash;
        if (!(words >> time >> kind)) continue;
        CanFrame f;
        f.timestamp = static_cast<uint32_t>(std::strtoul(time.c_str(), nullptr, 10));
        if (kind.rfind("CAN", 0) == 0) {
            f.setType(FRAME_DATA);
        } else if (kind.rfind("RTR", 0) == 0) {
            f.setType(FRAME_REMOTE);
        } else {
            f.setType(FRAME_ERROR);
            frames.push_back(f);
            continue;
        }
        f.port = static_cast<uint8_t>(std::strtoul(kind.c_str() + 3, nullptr, 10));
        words >> id >> dash;
        f.id = static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 16));
        std::string byte;
        uint32_t n = 0;
        while (words >> byte && n < 8)
            f.data[n++] = static_cast<uint8_t>(std::strtoul(byte.c_str(), nullptr, 16));
        f.setLength(n);
        frames.push_back(f);
    }
    return frames;
}
