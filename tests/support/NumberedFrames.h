#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/CanFrame.h"

// Frames told apart by their time stamp, which counts them: a saved file
// read back shows which frames it lacks, doubles or has out of order.
CanFrame numberedFrame(uint32_t seq);
// The log text of the frames from..to-1.
std::string numberedLines(uint32_t from, uint32_t to);
// The time stamps of the frames of a log text, in order.
std::vector<uint32_t> stampsOf(const std::string& text);
