/*
 * Formats the list's index, time and identifier columns as text, with times printed in seconds.
 */
#include "views/ListRowText.h"

wxString listIndexText(int32_t index) { return wxString::Format("%lu", static_cast<unsigned long>(index)); }

wxString listTimeText(const CanFrame& frame, bool delta, uint32_t baseTime, const CanFrame* previous) {
    double micros = 0.0;
    if (delta) {
        // The unsigned difference cast to int32_t makes a previous stamp of 10 and a current one
        // of 4 read -6 microseconds, shown as -0.000006.
        if (previous) micros = static_cast<int32_t>(frame.timestamp - previous->timestamp);
    } else {
        micros = static_cast<uint32_t>(frame.timestamp - baseTime);
    }
    return wxString::Format("%-11.6lf", micros * 1e-6);
}

wxString listIdText(const CanFrame& frame) {
    return wxString::Format("0x%08lx", static_cast<unsigned long>(frame.id));
}
