/*
 * Turns a log file into bus traffic one frame at a time. peek reads the next frame only when none
 * is held, and keeps offering that frame until sent releases it. readNext converts each frame to
 * the driver's identifier and flag form, and moves readyAt_ on in ns by each positive gap between
 * time stamps, taken as microseconds.
 */
#include "sim/ReplayTraffic.h"

#include <cstring>

#include "capture/CanFrame.h"
#include "card/DriverProtocol.h"

ReplayTraffic::ReplayTraffic(const std::string& fileName)
    : file_(LogReader::open(wxString(fileName.c_str(), *wxConvFileName), true)) {}

bool ReplayTraffic::readNext() {
    CanFrame frame;
    try {
        while (!file_->getFrame(frame)) {
            // lines that are not frames are passed over
        }
    } catch (...) {  // the end of the file, or a read error: the replay is over
        ended_ = true;
        // With the reader gone and ended_ set, peek never reads again.
        file_.reset();
        return false;
    }
    // The driver's form of the frame.
    uint32_t flags = frame.length();
    if (frame.type() == FRAME_ERROR)
        flags |= DRIVER_FLAG_ERROR;
    else if (frame.type() == FRAME_REMOTE)
        flags |= DRIVER_FLAG_REMOTE;
    if (frame.id & ID_EXTENDED) flags |= DRIVER_FLAG_EXTENDED;
    frame_ = SimFrame();
    frame_.id = frame.id & DRIVER_ID_MASK;
    frame_.flags = flags;
    std::memcpy(frame_.data, frame.data, sizeof frame_.data);

    if (!first_) {
        // The unsigned difference is cast to signed: stamps 1000 then 1500 give 500, adding 500000
        // ns; 1500 then 1000 give -500, adding nothing.
        const int32_t pause = static_cast<int32_t>(frame.timestamp - fileTime_);
        if (pause > 0) readyAt_ += static_cast<int64_t>(pause) * 1000;
    }
    first_ = false;
    fileTime_ = frame.timestamp;
    return true;
}

bool ReplayTraffic::peek(SimFrame& frame, int64_t& readyAt) {
    if (!haveFrame_ && !ended_) haveFrame_ = readNext();
    if (!haveFrame_) return false;
    frame = frame_;
    readyAt = readyAt_;
    return true;
}

void ReplayTraffic::sent(int64_t) {
    haveFrame_ = false;
}
