#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CanFrame.h"
#include "capture/LineReader.h"
#include "capture/LogParserXRB.h"

// Every frame of a text log file, read the way the program's log reader
// reads it (its line splitter and log-line parser). A file that cannot be
// opened throws std::runtime_error naming it.
inline std::vector<CanFrame> readLogFrames(const std::string& path) {
    std::vector<CanFrame> frames;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    {
        LineReader lines(fd);
        const LogParserXRB parser;
        std::string_view line;
        while (lines.next(line, false)) {
            CanFrame f;
            if (parser.parse(line, f)) frames.push_back(f);
        }
    }
    ::close(fd);
    return frames;
}
