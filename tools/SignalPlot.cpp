/*
 * Draws one recorded frame as the transmit and receive lines over time. SignalPlotLayout maps
 * ticks to x and a line and level to y inside fixed margins. drawSignalTrace paints the layers in
 * order: the ACK slot, the bit boundaries, both level lines, the labels, and a time axis marked
 * every niceStep microseconds. Each colour is a function-local static that is built on first use
 * and shared by all drawings.
 */
#include "tools/SignalPlot.h"

#include <wx/dc.h>

#include <cmath>
#include <vector>

namespace {
constexpr int LEFT = 36;
constexpr int RIGHT = 12;
constexpr int TOP = 18;
constexpr int BOTTOM = 28;

// 1, 2 or 5 times a power of ten, giving at most about eight marks.
double niceStep(double total) {
    if (total <= 0) return 1;
    const double rough = total / 8;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

// Builds a step polyline for one line. Each real change adds a point at the old level and one at
// the new level at the same x. Changes that repeat the current level add nothing. The last level
// is extended to endTick. An empty change list draws nothing.
void drawLine(wxDC& dc, const SignalPlotLayout& layout, const SignalTrace& trace, int line) {
    if (trace.changes.empty()) return;
    std::vector<wxPoint> points;
    int level = line == 0 ? trace.changes[0].tx : trace.changes[0].rx;
    points.emplace_back(layout.xOf(trace.changes[0].tick), layout.yOf(line, level));
    for (size_t i = 1; i < trace.changes.size(); ++i) {
        const int next = line == 0 ? trace.changes[i].tx : trace.changes[i].rx;
        if (next == level) continue;
        const int x = layout.xOf(trace.changes[i].tick);
        points.emplace_back(x, layout.yOf(line, level));
        points.emplace_back(x, layout.yOf(line, next));
        level = next;
    }
    points.emplace_back(layout.xOf(trace.endTick), layout.yOf(line, level));
    dc.SetPen(wxPen(line == 0 ? plotColours::tx() : plotColours::rx(), 2));
    dc.DrawLines(static_cast<int>(points.size()), points.data());
}
}  // namespace

namespace plotColours {
const wxColour& tx() {
    static const wxColour c(60, 220, 60);
    return c;
}
const wxColour& rx() {
    static const wxColour c(250, 210, 40);
    return c;
}
const wxColour& bit() {
    static const wxColour c(90, 90, 90);
    return c;
}
const wxColour& stuffBit() {
    static const wxColour c(150, 60, 60);
    return c;
}
const wxColour& ackSlot() {
    static const wxColour c(30, 40, 140);
    return c;
}
const wxColour& text() {
    static const wxColour c(200, 200, 200);
    return c;
}
}  // namespace plotColours

// The area is at least 1×1 pixels, so a window smaller than the margins still gives valid sizes
// and divisions.
SignalPlotLayout::SignalPlotLayout(const wxSize& size, const SignalTrace& trace)
    : area_(LEFT, TOP, std::max(1, size.GetWidth() - LEFT - RIGHT),
            std::max(1, size.GetHeight() - TOP - BOTTOM)),
      endTick_(trace.endTick),
      step_(niceStep(trace.microseconds(trace.endTick))) {}

// Tick 0 maps to the left edge and endTick to the last pixel column (left + width − 1). When
// endTick is not positive, every tick maps to the left edge, which avoids a division by zero.
int SignalPlotLayout::xOf(long tick) const {
    if (endTick_ <= 0) return area_.GetLeft();
    return area_.GetLeft() + static_cast<int>(static_cast<double>(tick) * (area_.GetWidth() - 1) /
                                              static_cast<double>(endTick_));
}

int SignalPlotLayout::yOf(int line, int level) const {
    const int band = area_.GetHeight() / 2;
    const int top = area_.GetTop() + line * band;
    return top + (level ? band / 5 : band * 4 / 5);
}

void drawSignalTrace(wxDC& dc, const wxSize& size, const SignalTrace& trace) {
    const SignalPlotLayout layout(size, trace);
    const wxRect& area = layout.area();
    dc.SetFont(wxFont(wxFontInfo(8)));
    dc.SetTextForeground(plotColours::text());

    if (trace.ackStartTick >= 0) {
        const int x0 = layout.xOf(trace.ackStartTick);
        // The ACK slot is at least one pixel wide, even when both ticks map to the same column.
        const int x1 = std::max(x0 + 1, layout.xOf(trace.ackEndTick));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(plotColours::ackSlot()));
        dc.DrawRectangle(x0, area.GetTop(), x1 - x0, area.GetHeight());
        dc.DrawText("ACK", x0 + 1, 2);
    }
    for (const SignalTrace::Bit& bit : trace.bits) {
        const int x = layout.xOf(bit.startTick);
        dc.SetPen(wxPen(bit.stuff ? plotColours::stuffBit() : plotColours::bit(), 1,
                        bit.stuff ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID));
        dc.DrawLine(x, area.GetTop(), x, area.GetBottom());
    }
    drawLine(dc, layout, trace, 0);
    drawLine(dc, layout, trace, 1);

    dc.DrawText("TX", 6, layout.yOf(0, 1));
    dc.DrawText("RX", 6, layout.yOf(1, 1));
    dc.SetPen(wxPen(plotColours::text(), 1));
    dc.DrawLine(area.GetLeft(), area.GetBottom() + 1, area.GetRight(), area.GetBottom() + 1);
    const double total = trace.microseconds(trace.endTick);
    const double step = layout.stepMicroseconds();
    // The 1e-9 keeps a last mark that equals total despite rounding in k * step. When total is not
    // positive, no mark is drawn.
    for (int k = 0; total > 0 && k * step <= total + 1e-9; ++k) {
        // Converts microseconds to ticks: with a 5 µs step and 12.5 ns per sample, mark 1 lands on
        // tick 400.
        const long tick = static_cast<long>(std::lround(k * step * 1000.0 / trace.nsPerSample));
        const int x = layout.xOf(tick);
        dc.DrawLine(x, area.GetBottom() + 1, x, area.GetBottom() + 5);
        dc.DrawText(wxString::Format("%g", k * step), x - 4, area.GetBottom() + 6);
    }
    dc.DrawText(wxString::FromUTF8("\xC2\xB5s"), area.GetRight() - 12, size.GetHeight() - 12);
}
