// The message list's row panel: layout, scroll arithmetic, follow mode,
// selection by key, click and wheel, row texts and colours, and the work a
// repaint does.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <functional>
#include <map>

#include "tests/capture/MessageStoreTestAccess.h"
#include "tests/support/gui/GuiPump.h"
#include "tests/support/gui/ListFixture.h"

namespace {

wxImage bufferImage(MsgListData* data) { return data->bufferImage(); }

// Pixels of each fragment colour in the band of one buffer row.
std::map<std::string, int> rowColours(MsgListData* data, int row) {
    const wxImage img = bufferImage(data);
    const struct {
        const char* name;
        wxColour colour;
    } known[] = {{"black", *wxBLACK}, {"blue", *wxBLUE}, {"orange", wxColour(213, 110, 57)}, {"red", *wxRED},
                 {"white", *wxWHITE}};
    std::map<std::string, int> counts;
    const int y0 = row * data->rowHeight();
    for (int y = y0; y < y0 + data->rowHeight() && y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            for (const auto& k : known)
                if (img.GetRed(x, y) == k.colour.Red() && img.GetGreen(x, y) == k.colour.Green() &&
                    img.GetBlue(x, y) == k.colour.Blue())
                    ++counts[k.name];
    return counts;
}

// Pixels that differ by more than the toolkit's edge smoothing could explain.
int differingPixels(const wxImage& a, const wxImage& b) {
    int n = 0;
    const unsigned char* pa = a.GetData();
    const unsigned char* pb = b.GetData();
    for (int i = 0; i < a.GetWidth() * a.GetHeight() * 3; ++i)
        if (std::abs(pa[i] - pb[i]) > 32) ++n;
    return n;
}

void sendKey(wxWindow* w, int code, bool ctrl = false) {
    wxKeyEvent ev(wxEVT_KEY_DOWN);
    ev.m_keyCode = code;
    ev.m_controlDown = ctrl;
    ev.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(ev);
}

void sendWheel(wxWindow* w, int rotation, int delta = 120, int linesPerAction = 3,
               wxMouseWheelAxis axis = wxMOUSE_WHEEL_VERTICAL) {
    wxMouseEvent ev(wxEVT_MOUSEWHEEL);
    ev.m_wheelAxis = axis;
    ev.m_wheelRotation = rotation;
    ev.m_wheelDelta = delta;
    ev.m_linesPerAction = linesPerAction;
    ev.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(ev);
}

void sendClick(wxWindow* w, int y) {
    wxMouseEvent ev(wxEVT_LEFT_DOWN);
    ev.m_x = 5;
    ev.m_y = y;
    ev.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(ev);
}

void sendScroll(wxWindow* w, wxEventType type, int orientation, int position = 0) {
    wxScrollWinEvent ev(type, position, orientation);
    ev.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(ev);
}

TEST(MessageList, ColumnsFollowTheWiderOfSampleAndHeadingPlusOneLetter) {
    ListFixture f;
    wxBitmap bmp(10, 10);
    wxMemoryDC dc(bmp);
    dc.SetFont(MsgListData::rowFont());
    EXPECT_EQ(dc.GetTextExtent("iiii").GetWidth(), dc.GetTextExtent("MMMM").GetWidth());
    const int gap = dc.GetTextExtent("B").GetWidth();
    int x = 0;
    for (int i = 0; i < MsgListData::kColumns; ++i) {
        EXPECT_EQ(f.data->colX(i), x) << i;
        x += std::max(dc.GetTextExtent(MsgListData::columnSamples[i]).GetWidth(),
                      dc.GetTextExtent(MsgListData::columnHeadings[i]).GetWidth()) +
             gap;
    }
    EXPECT_EQ(f.data->totalWidth(), x);
    EXPECT_EQ(f.data->lineStep(), dc.GetTextExtent("MMM").GetWidth());
    EXPECT_GT(f.data->totalWidth(), f.data->GetClientSize().GetWidth());  // the bar is active
    EXPECT_GE(f.data->bufferWidth(), f.data->totalWidth());  // every column has room in the buffer
    EXPECT_EQ(f.data->rowsPerPage(), f.data->GetClientSize().GetHeight() / f.data->rowHeight());
    EXPECT_EQ(f.data->pageStep(), f.data->GetClientSize().GetWidth() / 2);
    // Fitted to its sizer once, the pane keeps no minimum size of its own:
    // only the splitter's minimum pane size limits the sash.
    EXPECT_EQ(f.list->GetMinSize(), wxDefaultSize);
}

TEST(MessageList, FollowModeKeepsTheNewestMessageInTheBottomRow) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(3);
    EXPECT_EQ(f.data->top(), 0);
    f.addFrames(22);
    EXPECT_EQ(f.data->top(), 15);  // 25 messages: message 24 in the bottom row
    EXPECT_TRUE(f.data->follow());

    f.data->selectRow(20);  // any selection ends following
    EXPECT_FALSE(f.data->follow());
    f.addFrames(5);
    EXPECT_EQ(f.data->top(), 15);

    sendKey(f.data, WXK_END, true);  // Ctrl+End: the last message, following again
    EXPECT_EQ(f.data->selected(), 29);
    EXPECT_TRUE(f.data->follow());
    f.addFrames(2);
    EXPECT_EQ(f.data->top(), 22);
}

TEST(MessageList, ScrollRowsClampsAndSwitchesFollowMode) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(100);
    const struct {
        int start;
        int delta;
        bool absolute;
        int top;
        bool follow;
    } cases[] = {
        {50, -1, false, 49, false},  {50, 1, false, 51, false},   {50, 40, false, 90, true},
        {50, 39, false, 89, false},  {50, -100, false, 0, false}, {0, 95, true, 90, true},
        {50, 99, true, 90, true},    {50, 12, true, 12, false},
    };
    for (const auto& c : cases) {
        f.data->scrollRows(c.start, true);
        f.data->scrollRows(c.delta, c.absolute);
        EXPECT_EQ(f.data->top(), c.top) << c.start << " " << c.delta;
        EXPECT_EQ(f.data->follow(), c.follow) << c.start << " " << c.delta;
    }
}

TEST(MessageList, ScrollBarEventsMoveByLinePageThumbAndBottom) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(100);
    f.data->scrollRows(40, true);
    sendScroll(f.data, wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL);
    EXPECT_EQ(f.data->top(), 41);
    sendScroll(f.data, wxEVT_SCROLLWIN_PAGEUP, wxVERTICAL);
    EXPECT_EQ(f.data->top(), 31);
    sendScroll(f.data, wxEVT_SCROLLWIN_THUMBTRACK, wxVERTICAL, 7);
    EXPECT_EQ(f.data->top(), 7);
    sendScroll(f.data, wxEVT_SCROLLWIN_BOTTOM, wxVERTICAL);
    EXPECT_EQ(f.data->top(), 90);
    EXPECT_TRUE(f.data->follow());

    const int maxOffset = f.data->totalWidth() - f.data->GetClientSize().GetWidth();
    sendScroll(f.data, wxEVT_SCROLLWIN_LINEDOWN, wxHORIZONTAL);
    EXPECT_EQ(f.data->hOffset(), f.data->lineStep());
    sendScroll(f.data, wxEVT_SCROLLWIN_BOTTOM, wxHORIZONTAL);
    EXPECT_EQ(f.data->hOffset(), maxOffset);
    sendScroll(f.data, wxEVT_SCROLLWIN_PAGEDOWN, wxHORIZONTAL);
    EXPECT_EQ(f.data->hOffset(), maxOffset);
    sendScroll(f.data, wxEVT_SCROLLWIN_THUMBTRACK, wxHORIZONTAL, -5);
    EXPECT_EQ(f.data->hOffset(), 0);
}

// The bar's range is set at each tick; frames that come after it put the
// newest message past the end of that range. The thumb at the end still
// reaches the last message and follows from there; short of the end it
// keeps the position it always meant.
TEST(MessageList, TheThumbAtTheEndOfTheBarsRangeReachesFramesAddedSinceTheTick) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(100);
    for (int shortOfTheEnd : {0, 1, 40}) {
        SCOPED_TRACE(shortOfTheEnd);
        f.data->scrollRows(30, true);
        ASSERT_TRUE(f.data->timerTick());
        const int end = f.data->GetScrollRange(wxVERTICAL) - f.data->GetScrollThumb(wxVERTICAL);
        f.addFrames(50);  // arriving while the thumb is dragged
        sendScroll(f.data, wxEVT_SCROLLWIN_THUMBTRACK, wxVERTICAL, end - shortOfTheEnd);
        if (shortOfTheEnd == 0) {
            EXPECT_TRUE(f.data->follow());
            EXPECT_EQ(f.data->top(), f.store->lastIndex() - 9);
            f.addFrames(5);
            EXPECT_EQ(f.data->top(), f.store->lastIndex() - 9);  // the newest in the bottom row
        } else {
            EXPECT_FALSE(f.data->follow());
            EXPECT_EQ(f.data->top(), end - shortOfTheEnd);
        }
    }
}

TEST(MessageList, TheTimerCarriesTheViewToTheScrollBar) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(100);
    f.data->scrollRows(30, true);
    EXPECT_TRUE(f.data->timerTick());
    EXPECT_EQ(f.data->GetScrollPos(wxVERTICAL), 30);
    EXPECT_EQ(f.data->GetScrollRange(wxVERTICAL), 100);
    EXPECT_EQ(f.data->GetScrollThumb(wxVERTICAL), 10);
    EXPECT_FALSE(f.data->timerTick());  // nothing new: nothing to do
}

TEST(MessageList, SelectRowClampsScrollsIntoViewAndAsksForRelatedMessages) {
    ListFixture f;
    f.sizeForRows(10);
    f.data->selectRow(3);  // empty store: no selection
    EXPECT_EQ(f.data->selected(), -1);
    EXPECT_EQ(f.detail->msgIndex(), -1);

    f.addFrames(50);
    f.parser.relatedGroup = {4, 9, 30};
    const struct {
        int ask;
        int selected;
        int top;
    } cases[] = {{-5, 0, 0}, {25, 25, 16}, {20, 20, 16}, {3, 3, 3}, {9999, 49, 40}, {30, 30, 30}};
    f.data->scrollRows(0, true);
    for (const auto& c : cases) {
        f.data->selectRow(c.ask);
        EXPECT_EQ(f.data->selected(), c.selected) << c.ask;
        EXPECT_EQ(f.data->top(), c.top) << c.ask;
        EXPECT_EQ(f.detail->msgIndex(), c.selected) << c.ask;
        EXPECT_FALSE(f.data->follow());
    }
    // The decoder gave them in descending order; the list keeps them ascending.
    ASSERT_EQ(f.data->related().size(), 3u);
    EXPECT_EQ(f.data->related()[0], 4);
    EXPECT_EQ(f.data->related()[2], 30);
}

TEST(MessageList, KeysMoveTheSelection) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(50);
    sendKey(f.data, WXK_UP);  // no selection: Up asks for -2, which is the first message
    EXPECT_EQ(f.data->selected(), 0);
    f.data->clearSelection();
    sendKey(f.data, WXK_DOWN);
    EXPECT_EQ(f.data->selected(), 0);
    const struct {
        int key;
        int selected;
    } steps[] = {{WXK_DOWN, 1},      {WXK_NUMPAD_DOWN, 2}, {WXK_PAGEDOWN, 12}, {WXK_UP, 11},
                 {WXK_NUMPAD_UP, 10}, {WXK_PAGEUP, 0},     {WXK_END, 49},     {WXK_HOME, 0},
                 {WXK_ESCAPE, -1}};
    for (const auto& s : steps) {
        sendKey(f.data, s.key);
        EXPECT_EQ(f.data->selected(), s.selected) << s.key;
    }
    EXPECT_EQ(f.detail->msgIndex(), -1);
    EXPECT_FALSE(f.data->follow());  // plain End does not follow
}

TEST(MessageList, ClickSelectsTheRowUnderThePointer) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(50);
    f.data->scrollRows(20, true);
    f.data->updateBuffer();
    sendClick(f.data, f.data->rowHeight() * 5 / 2);
    EXPECT_EQ(f.data->selected(), 22);
    EXPECT_EQ(f.detail->msgIndex(), 22);
}

// Rows still on screen from before a clear show other frames than the new
// ones under the same indexes: a click there selects nothing until the list
// has been drawn again.
TEST(MessageList, AClickAfterAClearSelectsNothingThroughTheRowsDrawnBeforeIt) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(30, 0x100);
    f.data->updateBuffer();  // messages 20 to 29 on screen
    f.store->clear();
    f.addFrames(60, 0x200);
    const int thirdRow = f.data->rowHeight() * 5 / 2;
    sendClick(f.data, thirdRow);  // still shows the old message 22
    EXPECT_EQ(f.data->selected(), -1);
    EXPECT_EQ(f.detail->msgIndex(), -1);
    EXPECT_TRUE(f.data->follow());
    f.data->updateBuffer();  // messages 50 to 59 of the new capture
    sendClick(f.data, thirdRow);
    EXPECT_EQ(f.data->selected(), 52);
    EXPECT_EQ(f.detail->msgIndex(), 52);
}

TEST(MessageList, WheelNotchesMoveTheSelectionUp) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(50);
    f.data->selectRow(30);
    sendWheel(f.data, 120);
    sendWheel(f.data, 120);
    EXPECT_EQ(f.data->selected(), 28);
    sendWheel(f.data, 60);
    EXPECT_EQ(f.data->selected(), 28);  // half a notch waits for the other half
    sendWheel(f.data, 60);
    EXPECT_EQ(f.data->selected(), 27);
    sendWheel(f.data, -240);
    EXPECT_EQ(f.data->selected(), 29);
    sendWheel(f.data, 120, 120, -1);  // the system scrolls by pages
    EXPECT_EQ(f.data->selected(), 19);
}

// A sideways wheel (a touchpad swipe, a tilted wheel) moves the columns by
// the bar's line step, to the right for a positive rotation, and leaves the
// selection and follow mode alone; its rotation never adds to the vertical
// wheel's.
TEST(MessageList, ASidewaysWheelScrollsTheColumnsNotTheSelection) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(50);
    ASSERT_GT(f.data->totalWidth(), f.data->GetClientSize().GetWidth() + 2 * f.data->lineStep());
    const int step = f.data->lineStep();
    const struct {
        int rotation;
        int hOffset;
    } notches[] = {{120, step}, {120, 2 * step}, {-120, step}, {60, step}, {60, 2 * step}, {-240, 0}};
    for (const auto& n : notches) {
        sendWheel(f.data, n.rotation, 120, 3, wxMOUSE_WHEEL_HORIZONTAL);
        EXPECT_EQ(f.data->hOffset(), n.hOffset) << n.rotation;
        EXPECT_EQ(f.data->selected(), -1) << n.rotation;
        EXPECT_TRUE(f.data->follow()) << n.rotation;
    }
    sendWheel(f.data, 60, 120, 3, wxMOUSE_WHEEL_HORIZONTAL);
    f.data->selectRow(30);
    sendWheel(f.data, 60);  // half a notch of each wheel: neither moves
    EXPECT_EQ(f.data->selected(), 30);
    EXPECT_EQ(f.data->hOffset(), 0);
    sendWheel(f.data, 60);
    EXPECT_EQ(f.data->selected(), 29);
    EXPECT_EQ(f.data->hOffset(), 0);
}

// 29 messages, the last with the last index there is, ten rows a page.
void fillUpToTheLastIndex(ListFixture& f) {
    f.sizeForRows(10);
    f.addFrames(20);
    MessageStoreTestAccess::leaveIndexes(*f.store, 9);
    f.addFrames(9);
}

// Sums such as one past the last row or the selection plus a page do not fit
// in an index there: the list draws the last message, every way of moving
// down stops at it, and repaints return.
TEST(MessageList, AtTheLastIndexTheListDrawsItAndEveryMoveDownStopsThere) {
    constexpr int kLast = MessageStore::kMaxIndex;
    ListFixture f;
    fillUpToTheLastIndex(f);
    EXPECT_EQ(f.data->top(), kLast - 9);
    ASSERT_TRUE(pumpUntil([&] {
        return f.data->drawnTop() == kLast - 9 && f.data->drawnCount() == 10;
    })) << "never painted";
    EXPECT_EQ(f.data->updateBuffer(), 0);  // all of it drawn already
    EXPECT_EQ(f.data->rowTexts(kLast, false).column[0], "2147483647");
    EXPECT_GT(rowColours(f.data, 9)["black"], 0);

    const int belowTheLastRow = f.data->rowHeight() * 10 + 1;  // in the half row under it
    const struct {
        const char* name;
        std::function<void()> act;
        bool follow;
    } cases[] = {
        {"Down", [&] { sendKey(f.data, WXK_DOWN); }, false},
        {"keypad Down", [&] { sendKey(f.data, WXK_NUMPAD_DOWN); }, false},
        {"Page Down", [&] { sendKey(f.data, WXK_PAGEDOWN); }, false},
        {"End", [&] { sendKey(f.data, WXK_END); }, false},
        {"Ctrl+End", [&] { sendKey(f.data, WXK_END, true); }, true},
        {"wheel towards the user", [&] { sendWheel(f.data, -120); }, false},
        {"wheel by pages", [&] { sendWheel(f.data, -120, 120, -1); }, false},
        {"click below the last row", [&] { sendClick(f.data, belowTheLastRow); }, false},
        {"line down", [&] { sendScroll(f.data, wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL); }, true},
        {"page down", [&] { sendScroll(f.data, wxEVT_SCROLLWIN_PAGEDOWN, wxVERTICAL); }, true},
        {"thumb past the end",
         [&] { sendScroll(f.data, wxEVT_SCROLLWIN_THUMBTRACK, wxVERTICAL, 29); }, true},
        {"bottom", [&] { sendScroll(f.data, wxEVT_SCROLLWIN_BOTTOM, wxVERTICAL); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.data->selectRow(kLast);
        f.data->updateBuffer();
        c.act();
        EXPECT_EQ(f.data->selected(), kLast);
        EXPECT_EQ(f.data->top(), kLast - 9);
        EXPECT_EQ(f.data->follow(), c.follow);
        f.data->updateBuffer();
        EXPECT_EQ(f.data->drawnTop(), kLast - 9);
        EXPECT_EQ(f.data->drawnCount(), 10);
    }

    f.sizeForRows(0);  // following, with no row to show
    EXPECT_EQ(f.data->top(), kLast);
    EXPECT_EQ(f.data->updateBuffer(), 0);
}

TEST(MessageList, RowTextsShowIndexTimeAndIdentifier) {
    ListFixture f;
    f.store->add(ListFixture::dataFrame(0x20000123, 1000, {1, 2}));
    f.store->add(ListFixture::dataFrame(0x123, 1501000, {}));
    f.store->add(ListFixture::dataFrame(0x7FF, 1499000, {0xAB}));
    f.data->updateBuffer();  // takes the base time stamp
    const struct {
        int index;
        bool delta;
        const char* time;
        const char* id;
        const char* value;
    } cases[] = {
        {0, false, "0.000000   ", "0x20000123", "0x01 0x02 "}, {1, false, "1.500000   ", "0x00000123", ""},
        {2, true, "-0.002000  ", "0x000007ff", "0xAB "},        {0, true, "0.000000   ", "0x20000123", "0x01 0x02 "},
    };
    for (const auto& c : cases) {
        f.list->setDeltaTime(c.delta);
        const MsgListData::RowTexts row = f.data->rowTexts(c.index, false);
        ASSERT_TRUE(row.valid);
        EXPECT_EQ(row.column[0], wxString::Format("%d", c.index));
        EXPECT_EQ(row.column[1], c.time) << c.index << c.delta;
        EXPECT_EQ(row.column[2], c.id);
        EXPECT_EQ(row.column[3], c.value);
    }
    EXPECT_FALSE(f.data->rowTexts(3, false).valid);
}

TEST(MessageList, AbsoluteTimesStartAgainAfterAClear) {
    ListFixture f;
    f.store->add(ListFixture::dataFrame(0x1, 5000000, {}));
    f.data->updateBuffer();
    f.store->clear();
    f.store->add(ListFixture::dataFrame(0x1, 700, {}));
    f.store->add(ListFixture::dataFrame(0x1, 2700, {}));
    f.data->updateBuffer();
    EXPECT_EQ(f.data->rowTexts(1, false).column[1], "0.002000   ");
}

TEST(MessageList, RowKindsComeFromTheDecodedFlagsAndTheRelatedSet) {
    ListFixture f;
    f.sizeForRows(10);
    f.parser.errorIds = {0x100};
    f.parser.warningIds = {0x200};
    f.parser.relatedGroup = {2, 4};
    for (uint32_t id : {0x100u, 0x200u, 0x300u, 0x300u, 0x300u}) f.store->add(ListFixture::dataFrame(id, 0, {1}));
    f.data->selectRow(4);
    f.data->updateBuffer();
    EXPECT_EQ(f.data->rowTexts(0, false).kind, 3);
    EXPECT_EQ(f.data->rowTexts(1, true).kind, 2);  // a warning outranks the relation
    EXPECT_EQ(f.data->rowTexts(2, true).kind, 1);
    EXPECT_EQ(f.data->rowTexts(3, false).kind, 0);

    const struct {
        int row;
        const char* colour;
    } cases[] = {{0, "red"}, {1, "orange"}, {2, "blue"}, {3, "black"}};
    for (const auto& c : cases) {
        auto counts = rowColours(f.data, c.row);
        EXPECT_GT(counts[c.colour], 0) << c.row;
        for (const char* other : {"black", "blue", "orange", "red"})
            if (std::string(other) != c.colour) {
                EXPECT_EQ(counts[other], 0) << c.row << " " << other;
            }
    }
    // The selected row (related to itself): white text on a blue band.
    auto selected = rowColours(f.data, 4);
    EXPECT_GT(selected["blue"], selected["white"]);
    EXPECT_GT(selected["white"], 0);
}

TEST(MessageList, ClearDropsTheSelectionAndEmptiesTheDetail) {
    for (int selection : {0, 7}) {
        ListFixture f;
        f.sizeForRows(10);
        f.addFrames(20);
        f.data->selectRow(selection);
        ASSERT_EQ(f.detail->msgIndex(), selection);
        f.store->clear();
        EXPECT_EQ(f.data->selected(), -1) << selection;
        EXPECT_EQ(f.detail->msgIndex(), -1) << selection;
        EXPECT_EQ(f.data->top(), 0);
        f.data->updateBuffer();
        EXPECT_EQ(rowColours(f.data, 0)["black"], 0);  // nothing left on screen
    }
}

TEST(MessageList, RowsOfAClearedStoreNeverShowUnderTheSameIndexes) {
    ListFixture f;
    f.sizeForRows(10);
    f.addFrames(5, 0x100);
    f.data->updateBuffer();
    f.store->clear();  // then as many new frames before the next repaint
    f.parser.errorIds = {0x200};
    f.addFrames(5, 0x200);
    f.data->updateBuffer();
    for (int row = 0; row < 5; ++row) EXPECT_EQ(rowColours(f.data, row)["black"], 0) << row;
}

TEST(MessageList, IncrementalRepaintsMatchAFullRedraw) {
    ListFixture f;
    f.sizeForRows(10);
    f.parser.errorIds = {0x105};
    for (int i = 0; i < 60; ++i) f.store->add(ListFixture::dataFrame(0x100 + (i % 7), i * 10, {uint8_t(i)}));
    f.data->selectRow(33);
    f.data->scrollRows(20, true);
    f.data->updateBuffer();
    for (int step : {1, 3, -2, -10, 9, -1, 4}) {
        f.data->scrollRows(step, false);
        f.data->updateBuffer();
        const wxImage incremental = bufferImage(f.data);
        f.data->invalidate(true);
        f.data->updateBuffer();
        const wxImage full = bufferImage(f.data);
        ASSERT_EQ(incremental.GetWidth(), full.GetWidth());
        EXPECT_EQ(differingPixels(incremental, full), 0) << "after a scroll by " << step;
    }
}

TEST(MessageList, AWindowLowerThanOneRowShowsNoRows) {
    ListFixture f;
    f.sizeForRows(0);
    EXPECT_EQ(f.data->rowsPerPage(), 0);
    f.addFrames(5);
    EXPECT_EQ(f.data->updateBuffer(), 0);
}

// The work of a repaint depends on the rows that appear, never on how many
// messages are stored.
struct RepaintWork {
    int fullRows, fullDecodes, followRows, followDecodes, pageRows, pageDecodes;
};

RepaintWork measureRepaints(int stored) {
    ListFixture f(stored + 16);
    f.sizeForRows(20);
    f.addFrames(stored, 0x181, 1);
    RepaintWork w{};
    f.data->invalidate(true);
    f.parser.calls = 0;
    w.fullRows = f.data->updateBuffer();
    w.fullDecodes = f.parser.calls;
    f.addFrames(1, 0x181, 1);  // following: the view moves by one row
    f.parser.calls = 0;
    w.followRows = f.data->updateBuffer();
    w.followDecodes = f.parser.calls;
    sendScroll(f.data, wxEVT_SCROLLWIN_PAGEUP, wxVERTICAL);
    f.parser.calls = 0;
    w.pageRows = f.data->updateBuffer();
    w.pageDecodes = f.parser.calls;
    return w;
}

TEST(MessageList, RepaintWorkDoesNotGrowWithTheStore) {
    for (int stored : {10000, 2000000}) {
        const RepaintWork w = measureRepaints(stored);
        EXPECT_EQ(w.fullRows, 20) << stored;
        EXPECT_EQ(w.fullDecodes, 20) << stored;
        EXPECT_EQ(w.followRows, 1) << stored;
        EXPECT_EQ(w.followDecodes, 1) << stored;
        EXPECT_EQ(w.pageRows, 20) << stored;
        EXPECT_EQ(w.pageDecodes, 20) << stored;
    }
}

}  // namespace
