// The message list in the main window under real pointer input on its
// horizontal scroll bar, checked on the screen; and that an idle list leaves
// the screen alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"
#include "tests/support/gui/ScrollBarDriver.h"
#include "views/MessageList.h"
#include "views/MsgListHead.h"

namespace {

const char* const kExample = DRAVELO_SOURCE_DIR "/samples/canopen_example.log";

// Several timer ticks: each of them used to put the bar back.
const int kSettleMs = 600;

// Pixels of `after` that do not show what `before` showed `shift` pixels
// further right.
int pixelsNotShiftedBy(const wxImage& before, const wxImage& after, int shift) {
    int n = 0;
    const unsigned char* a = after.GetData();
    const unsigned char* b = before.GetData();
    for (int y = 0; y < after.GetHeight(); ++y)
        for (int x = 0; x + shift < before.GetWidth(); ++x) {
            const int i = (y * after.GetWidth() + x) * 3;
            const int j = (y * before.GetWidth() + x + shift) * 3;
            if (std::abs(a[i] - b[j]) > 32 || std::abs(a[i + 1] - b[j + 1]) > 32 ||
                std::abs(a[i + 2] - b[j + 2]) > 32)
                ++n;
        }
    return n;
}

void openExample(FrameFixture& fx) {
    fx.nextPath = kExample;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    ASSERT_GT(fx.core.store()->getRange(nullptr, nullptr), 100);
}

enum class Action { dragThumb, arrow, pageClick, warpClick };

TEST(MessageListScrollBar, ThePointerOnTheHorizontalBarMovesRowsAndHeadings) {
    ProgramScrollBars bars;
    FrameFixture fx;  // the program's window at its start-up size, 800 x 600
    openExample(fx);
    MsgListData* data = fx.frame->messageList()->data();
    MsgListHead* head = fx.frame->messageList()->head();
    ASSERT_GT(data->totalWidth(), data->GetClientSize().GetWidth());  // long summaries are cut
    HorizontalBarDriver bar(data);
    const struct {
        const char* name;
        int frameWidth;  // a page step needs a window under half the width of all columns
        Action action;
    } cases[] = {
        {"thumb dragged", 800, Action::dragThumb},
        {"arrow pressed", 800, Action::arrow},
        {"trough clicked with the middle button", 520, Action::pageClick},
        {"trough clicked with the left button", 800, Action::warpClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx.frame->SetSize(c.frameWidth, 600);
        ASSERT_TRUE(pumpUntil([&] { return data->GetSize().GetWidth() < c.frameWidth; }));
        data->scrollColumns(0, true);
        pumpEvents(kSettleMs);
        ASSERT_EQ(data->GetScrollPos(wxHORIZONTAL), 0);
        const wxImage rowsBefore = captureClientArea(data);
        const wxImage headBefore = captureClientArea(head);

        switch (c.action) {
            case Action::dragThumb:
                bar.dragThumb(150);
                break;
            case Action::arrow:
                bar.pressRightArrow();
                break;
            case Action::pageClick:
                bar.clickTroughRightOfThumb(wxMOUSE_BTN_MIDDLE);
                break;
            case Action::warpClick:
                bar.clickTroughRightOfThumb(wxMOUSE_BTN_LEFT);
                break;
        }
        pumpEvents(kSettleMs);

        const int offset = data->hOffset();
        EXPECT_GT(offset, 0) << "the rows went back to the left";
        if (c.action == Action::pageClick) {
            EXPECT_EQ(offset, data->pageStep());
        }
        EXPECT_EQ(data->GetScrollPos(wxHORIZONTAL), offset)
            << "the thumb is not where the rows are";
        if (offset <= 0) continue;
        // The screen shows the rows and the headings moved left by the
        // offset (a few pixels of the toolkit's own edge marks aside).
        const wxImage rowsAfter = captureClientArea(data);
        const wxImage headAfter = captureClientArea(head);
        EXPECT_GT(pixelsNotShiftedBy(rowsBefore, rowsAfter, 0), 1000)
            << "the rows on the screen did not move";
        EXPECT_LE(pixelsNotShiftedBy(rowsBefore, rowsAfter, offset), 8);
        EXPECT_GT(pixelsNotShiftedBy(headBefore, headAfter, 0), 20)
            << "the headings on the screen did not move";
        EXPECT_LE(pixelsNotShiftedBy(headBefore, headAfter, offset), 8);
    }
}

TEST(MessageListScrollBar, AnIdleListPaintsNothing) {
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "example log shown");
        ProgramScrollBars bars;
        FrameFixture fx;
        openExample(fx);
        if (cleared) fx.command(ID_CLEAR);
        MsgListData* data = fx.frame->messageList()->data();
        MsgListHead* head = fx.frame->messageList()->head();
        int rowPaints = 0;
        int headPaints = 0;
        data->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            ++rowPaints;
            e.Skip();
        });
        head->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            ++headPaints;
            e.Skip();
        });
        ASSERT_TRUE(pumpUntil([&] { return rowPaints > 0; })) << "the list never painted";
        pumpEvents(300);  // the timer's one repaint for the change
        rowPaints = headPaints = 0;
        pumpEvents(1000);
        EXPECT_EQ(rowPaints, 0);
        EXPECT_EQ(headPaints, 0);
    }
}

// Start-up reads the log given on the command line before the window has
// had its first layout; the list follows the end, so once laid out it must
// show the last page, not stop short of it with nothing on the screen.
TEST(MessageListScrollBar, ALogReadBeforeTheFirstLayoutShowsItsLastPage) {
    ProgramScrollBars bars;
    FrameFixture fx(2, 2000000, [](FrameFixture& f) {
        f.frame->openLogFile(kExample);
        ASSERT_TRUE(f.waitUntilIdle());
    });
    MsgListData* data = fx.frame->messageList()->data();
    int32_t first = 0;
    int32_t last = -1;
    ASSERT_GT(fx.core.store()->getRange(&first, &last), 100);
    ASSERT_TRUE(pumpUntil([&] { return data->rowsPerPage() > 0 && data->drawnCount() > 0; }))
        << "no row drawn; top " << data->top() << " of " << last;
    pumpEvents(300);
    EXPECT_TRUE(data->follow());
    EXPECT_EQ(data->top(), last - data->rowsPerPage() + 1);
    EXPECT_EQ(data->drawnCount(), data->rowsPerPage());
    // And on the screen: the bottom row holds text.
    const wxImage screen = captureClientArea(data);
    const int y0 = (data->rowsPerPage() - 1) * data->rowHeight();
    int dark = 0;
    for (int y = y0; y < y0 + data->rowHeight(); ++y)
        for (int x = 0; x < screen.GetWidth(); ++x)
            if (screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y) < 384) ++dark;
    EXPECT_GT(dark, 50);
}

}  // namespace
