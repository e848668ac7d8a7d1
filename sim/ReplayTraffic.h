#pragma once

#include <memory>
#include <string>

#include "capture/LogReader.h"
#include "sim/TrafficSource.h"

// A log file put back on the bus: its frames in order, each ready as long
// after the one before it as their time stamps differ (a time stamp that
// goes backwards counts as no pause). Ends with the file.
class ReplayTraffic : public TrafficSource {
public:
    // Throws DraveloError when the file cannot be opened.
    explicit ReplayTraffic(const std::string& fileName);
    bool peek(SimFrame& frame, int64_t& readyAt) override;
    void sent(int64_t end) override;

private:
    // Reads on to the next frame of the file; false at its end.
    bool readNext();

    std::unique_ptr<LogReader> file_;
    bool haveFrame_ = false;
    bool ended_ = false;
    bool first_ = true;
    SimFrame frame_;
    uint32_t fileTime_ = 0;  // time stamp of frame_ in the file
    int64_t readyAt_ = 0;
};
