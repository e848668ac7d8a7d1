#pragma once

#include <wx/gdicmn.h>

#include "tools/core/SignalTrace.h"

class wxDC;

// Where the signal window puts things: the transmit line in the upper band,
// the receive line in the lower one, time running left to right over the
// recording.
class SignalPlotLayout {
public:
    SignalPlotLayout(const wxSize& size, const SignalTrace& trace);

    const wxRect& area() const { return area_; }
    int xOf(long tick) const;
    // line 0 transmit, 1 receive; level 1 recessive (high), 0 dominant (low)
    int yOf(int line, int level) const;
    // Distance in microseconds between the time axis' marks.
    double stepMicroseconds() const { return step_; }

private:
    wxRect area_;
    long endTick_;
    double step_;
};

// Colours of the drawing (on black).
namespace plotColours {
const wxColour& tx();
const wxColour& rx();
const wxColour& bit();
const wxColour& stuffBit();
const wxColour& ackSlot();
const wxColour& text();
}  // namespace plotColours

void drawSignalTrace(wxDC& dc, const wxSize& size, const SignalTrace& trace);
