#pragma once

#include <wx/string.h>

#include <cstdint>

#include "capture/CanFrame.h"

// Texts of the list's index, time and identifier columns.
wxString listIndexText(int32_t index);
// Absolute: microseconds since the base time stamp, modulo 2^32. Delta: the
// difference to the previous message as a signed 32-bit number, or 0 when
// there is none (previous null).
wxString listTimeText(const CanFrame& frame, bool delta, uint32_t baseTime, const CanFrame* previous);
wxString listIdText(const CanFrame& frame);
