#pragma once

#include <string_view>

struct CanFrame;

// Turns one line of a text log file into a frame.
class LogParser {
public:
    virtual ~LogParser() = default;
    // True when the line is a frame, which is then written whole into frame;
    // false leaves frame as it was. The line comes without its line end.
    virtual bool parse(std::string_view line, CanFrame& frame) const {
        (void)line;
        (void)frame;
        return false;
    }
};
