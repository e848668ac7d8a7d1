#pragma once

#include <cstddef>

struct CanFrame;

// The longest line formatLogLine writes, line end included.
constexpr size_t kMaxLogLineSize = 96;

// Writes the log line of a frame, CR LF included, into out (room for
// kMaxLogLineSize bytes) and returns its size; 0 for a frame type that the
// format has no line for.
//   data frame      "%9u CAN%d: 0x%08x - " then "0x%02x " per byte
//   remote request  "%9u RTR%d: 0x%08x"
//   error frame     "%9u ERROR%d:"
size_t formatLogLine(const CanFrame& frame, char* out);
