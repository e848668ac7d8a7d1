/*
 * Formats the time and identifier column texts into fixed-size ASCII buffers with snprintf and
 * converts them to wxString.
 */
#include "capture/RowText.h"

#include <cstdio>

#include "capture/CanFrame.h"

wxString timeColumnText(const CanFrame& frame, const CanFrame* previous, bool delta,
                        uint32_t baseTime) {
    double micros;
    if (delta)
        micros = previous ? static_cast<int32_t>(frame.timestamp - previous->timestamp) : 0;
    else
        micros = static_cast<uint32_t>(frame.timestamp - baseTime);
    char text[64];
    // Left-aligned in 11 characters: 1296 µs prints as 0.001296 plus three spaces.
    std::snprintf(text, sizeof text, "%-11.6lf", micros * 1e-6);
    return wxString::FromAscii(text);
}

wxString idColumnText(const CanFrame& frame) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(frame.id));
    return wxString::FromAscii(text);
}
