#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "capture/CanFrame.h"
#include "capture/LineReader.h"
#include "capture/LogParserXRB.h"

// Every frame of a text log file, read the way the program's log reader
// reads it (its line splitter and log-line parser); an empty list when the
// file cannot be opened.
inline std::vector<CanFrame> readLogFrames(const std::string& path) {
    std::vector<CanFrame> frames;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return frames;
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
