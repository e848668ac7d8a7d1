#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "capture/CanFrame.h"
#include "capture/DraveloError.h"
#include "capture/EndOfFileException.h"
#include "capture/LogReader.h"

// Every frame of a log file, read by the program's own log reader (lines
// that are not frames are skipped, as the reader threads skip them). A file
// that cannot be opened throws std::runtime_error with the reader's text.
inline std::vector<CanFrame> readTraceFile(const std::string& path) {
    std::vector<CanFrame> frames;
    std::unique_ptr<LogReader> reader;
    try {
        reader = LogReader::open(wxString::FromUTF8(path), true);
    } catch (const DraveloError& e) {
        throw std::runtime_error(std::string(e.message().utf8_str()));
    }
    try {
        for (;;) {
            CanFrame frame;
            if (reader->getFrame(frame)) frames.push_back(frame);
        }
    } catch (const EndOfFileException&) {
    }
    return frames;
}
