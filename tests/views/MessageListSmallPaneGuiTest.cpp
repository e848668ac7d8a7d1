// The main window's panes at every sash position the splitter allows and at
// window sizes down to the smallest: the list in a pane too small for one
// row, or too narrow for its scroll bar, and a long decoding in a sliver of
// a detail pane. Both panes are drawn, and the toolkit has nothing to say.
#include <gtest/gtest.h>
#include <wx/splitter.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"
#include "tests/support/gui/ScrollBarDriver.h"
#include "tests/support/gui/ToolkitLog.h"
#include "views/MessageList.h"
#include "views/MsgDetail.h"

namespace {

const char* const kExample = DRAVELO_SOURCE_DIR "/samples/canopen_example.log";

// A way to squeeze the window, named for the report.
struct Shape {
    std::string name;
    std::function<void(FrameFixture&)> arrange;
};

void setListPane(FrameFixture& fx, int height) {
    fx.frame->splitter()->SetSashPosition(height);
}

void setDetailPane(FrameFixture& fx, int height) {
    wxSplitterWindow* splitter = fx.frame->splitter();
    splitter->SetSashPosition(splitter->GetClientSize().GetHeight() - splitter->GetSashSize() -
                              height);
}

std::vector<Shape> shapes() {
    std::vector<Shape> all;
    // Past the heights where a scroll bar stops fitting, arrows and all,
    // down through those where not even the headings do.
    for (int h = 130; h >= 0; --h)
        all.push_back({"list pane " + std::to_string(h) + " px",
                       [h](FrameFixture& fx) { setListPane(fx, h); }});
    for (int h = 130; h >= 0; --h)
        all.push_back({"detail pane " + std::to_string(h) + " px",
                       [h](FrameFixture& fx) { setDetailPane(fx, h); }});
    const wxSize windows[] = {{800, 600}, {800, 148}, {800, 140}, {800, 100}, {800, 60},
                              {1, 1},     {0, 600},   {300, 200}, {800, 600}};
    for (const wxSize& s : windows)
        all.push_back({"window " + std::to_string(s.x) + " x " + std::to_string(s.y),
                       [s](FrameFixture& fx) { fx.frame->SetSize(s); }});
    for (int w : {40, 14, 5, 0})
        all.push_back({"list " + std::to_string(w) + " px wide",
                       [w](FrameFixture& fx) { fx.frame->messageList()->SetSize(w, 200); }});
    // The list alone, once the detail view is switched off.
    all.push_back({"list alone in the window's smallest height", [](FrameFixture& fx) {
                       fx.frame->SetSize(800, 600);
                       fx.choose(ID_MESSAGE_DETAIL);
                       fx.frame->SetSize(800, 1);
                   }});
    return all;
}

// The part of a window's client area that the screen can show, in screen
// coordinates: a pane larger than the splitter is cut off at its edge.
wxRect visibleClientArea(wxWindow* window) {
    wxRect area(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    for (wxWindow* w = window->GetParent(); w && !area.IsEmpty(); w = w->GetParent())
        area.Intersect(wxRect(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize()));
    return area;
}

// Share of pure white among the pixels that the screen shows of a window's
// client area; -1 when it shows none.
double whiteShare(wxWindow* window) {
    const wxRect area = visibleClientArea(window);
    if (area.IsEmpty() || !window->IsShownOnScreen()) return -1;
    const wxImage image = captureScreen(area);
    const unsigned char* p = image.GetData();
    const int pixels = image.GetWidth() * image.GetHeight();
    int white = 0;
    for (int i = 0; i < pixels; ++i, p += 3)
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
    return static_cast<double>(white) / pixels;
}

// The index of the message with the longest decoding, shown in the detail
// view: longer than a small pane, so that its scroll bar is wanted.
int showLongestDecoding(FrameFixture& fx) {
    MsgDetail* detail = fx.frame->detailView();
    const int count = fx.core.store()->getRange(nullptr, nullptr);
    int longest = 0;
    size_t rows = 0;
    for (int i = 0; i < count; ++i) {
        detail->setMessage(i);
        if (detail->fragRows().size() > rows) {
            rows = detail->fragRows().size();
            longest = i;
        }
    }
    detail->setMessage(longest);
    return static_cast<int>(rows + 1) * detail->lineHeight();
}

TEST(MessageListSmallPane, BothPanesAreDrawnAndTheToolkitStaysQuietHoweverSmall) {
    ProgramScrollBars bars;  // on screen beside the rows, with arrows: long bars
    FrameFixture fx;
    fx.nextPath = kExample;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    ASSERT_GT(showLongestDecoding(fx), 130);
    MsgListData* data = fx.frame->messageList()->data();
    MsgDetail* detail = fx.frame->detailView();

    ToolkitLog log;
    std::vector<std::string> complained;
    std::vector<std::string> undrawn;
    uint32_t time = 1000000;
    for (const Shape& shape : shapes()) {
        const size_t before = log.messages().size();
        shape.arrange(fx);
        // Frames keep coming as in a capture: each tick of the list's timer
        // sets its scroll bars anew.
        for (int i = 0; i < 3; ++i) {
            CanFrame frame;
            frame.id = 0x181;
            frame.timestamp = time += 1000;
            fx.core.store()->add(frame);
        }
        pumpEvents(30);
        fx.frame->Refresh();
        fx.frame->Update();
        pumpEvents(10);
        if (log.messages().size() != before) complained.push_back(shape.name);
        // A failed drawing leaves the window's grey where the panes' white
        // should be; the rows and the decoding cover well under half of it.
        for (wxWindow* pane : {static_cast<wxWindow*>(data), static_cast<wxWindow*>(detail)}) {
            const double white = whiteShare(pane);
            if (white >= 0 && white < 0.5)
                undrawn.push_back(shape.name + (pane == data ? ": rows" : ": detail"));
        }
    }
    // Once each: a failure repeats them for every shape that follows.
    std::set<std::string> distinct;
    for (const std::string& m : log.messages()) distinct.insert(m);
    std::string said;
    for (const std::string& m : distinct) said += "\n  " + m;
    std::string where;
    for (const std::string& name : complained) where += "\n  " + name;
    EXPECT_TRUE(log.messages().empty())
        << log.messages().size() << " toolkit warnings and criticals:" << said
        << "\nwith the panes at" << where;
    std::string blank;
    for (const std::string& name : undrawn) blank += "\n  " + name;
    EXPECT_TRUE(undrawn.empty()) << "panes left undrawn:" << blank;
}

}  // namespace
