#pragma once

#include <wx/string.h>

#include <cstdint>

struct CanFrame;

// The texts of the message list's time and identifier columns; the list and
// the decode test tool both show rows through these.

// Seconds as "%-11.6lf". Absolute: the frame's time stamp minus baseTime,
// modulo 2^32. Delta: the time stamp minus that of the frame stored just
// before it (previous; null when that one is not stored, which gives 0),
// taken as a signed 32-bit number.
wxString timeColumnText(const CanFrame& frame, const CanFrame* previous, bool delta,
                        uint32_t baseTime);

// The whole identifier word as "0x%08lx", the extended-identifier bit included.
wxString idColumnText(const CanFrame& frame);
