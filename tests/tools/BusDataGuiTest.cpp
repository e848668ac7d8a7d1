// The signal-data window: its size, and what it draws of a recording.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "tests/tools/AnalyzerRecording.h"
#include "tools/BusData.h"
#include "tools/SignalPlot.h"
#include "tools/core/BusAnalyzer.h"

namespace {

void pump() {
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

// The trace of a test frame at 40 ticks a bit: receive line 6 ticks after a
// fall, 7 after a rise, acknowledge from 12 ticks into the slot to 10 into
// the delimiter.
SignalTrace handMadeTrace() {
    BusAnalyzer a;
    a.setTiming(40, 1000000);
    a.selectPort(0);
    for (uint16_t w : wordsOf(testFrameLines(40, 6, 7, 12, 10))) a.samples[a.sampleCount++] = w;
    return makeSignalTrace(a);
}

TEST(SignalTrace, BitsAndAcknowledgeSlotOfTheTestFrame) {
    const SignalTrace trace = handMadeTrace();
    int stuff = 0, bits = 0;
    for (const SignalTrace::Bit& b : trace.bits) (b.stuff ? stuff : bits)++;
    EXPECT_EQ(stuff, 6);
    EXPECT_EQ(bits, 42);  // start of frame to end-of-frame bit 5
    EXPECT_EQ(trace.bits[0].startTick, 0);
    EXPECT_EQ(trace.bits[5].startTick, 5 * 40);  // the first stuff bit
    EXPECT_TRUE(trace.bits[5].stuff);
    EXPECT_EQ(trace.ackStartTick, 41 * 40);
    EXPECT_EQ(trace.ackEndTick, 42 * 40);
    EXPECT_EQ(trace.endTick, static_cast<long>(kTestFrameBits.size()) * 40);
    EXPECT_DOUBLE_EQ(trace.microseconds(trace.endTick), 53.0);  // 53 bits of 1 us
}

TEST(BusData, FitsItsPanelAndGrowsWithIt) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main");
    auto* data = new BusData(frame, 10014, "CAN bus signal data", wxDefaultPosition,
                             wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    wxPanel* panel = data->getPanel();
    EXPECT_EQ(panel->GetId(), 10015);
    EXPECT_EQ(panel->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_FALSE(data->IsShown());
    data->Show(true);
    pump();
    const wxSize fitted = data->GetSize();
    EXPECT_GE(fitted.GetWidth(), 500 + 10);
    EXPECT_GE(fitted.GetHeight(), 300 + 10);
    EXPECT_EQ(data->GetMinSize(), fitted);
    const wxSize panelBefore = panel->GetSize();
    data->SetSize(fitted.GetWidth() + 100, fitted.GetHeight() + 80);
    data->Layout();
    pump();
    EXPECT_EQ(panel->GetSize().GetWidth(), panelBefore.GetWidth() + 100);
    EXPECT_EQ(panel->GetSize().GetHeight(), panelBefore.GetHeight() + 80);
    frame->Destroy();
    pump();
}

TEST(SignalPlot, DrawsTheLinesBitsAndAcknowledgeSlot) {
    const SignalTrace trace = handMadeTrace();
    const wxSize size(600, 300);
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        drawSignalTrace(dc, size, trace);
    }
    const wxImage image = bitmap.ConvertToImage();
    auto colourAt = [&image](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const SignalPlotLayout layout(size, trace);
    // Transmit line low during the first bits, receive line too once it
    // followed; both high through the acknowledge slot's start... the
    // receive line low again within it (the acknowledge).
    EXPECT_EQ(colourAt(layout.xOf(100), layout.yOf(0, 0)), plotColours::tx());
    EXPECT_EQ(colourAt(layout.xOf(100), layout.yOf(1, 0)), plotColours::rx());
    EXPECT_EQ(colourAt(layout.xOf(41 * 40 + 30), layout.yOf(0, 1)), plotColours::tx());
    EXPECT_EQ(colourAt(layout.xOf(41 * 40 + 30), layout.yOf(1, 0)), plotColours::rx());
    // The slot's band between the lines.
    const int between = (layout.yOf(0, 0) + layout.yOf(1, 1)) / 2;
    EXPECT_EQ(colourAt(layout.xOf(41 * 40 + 20), between), plotColours::ackSlot());
    // A bit boundary in the middle of five dominant bits; a stuff bit's.
    EXPECT_EQ(colourAt(layout.xOf(2 * 40), between), plotColours::bit());
    EXPECT_EQ(colourAt(layout.xOf(100), between), wxColour(0, 0, 0));
    EXPECT_EQ(colourAt(layout.xOf(5 * 40), layout.area().GetTop() + 1), plotColours::stuffBit());
}

}  // namespace
