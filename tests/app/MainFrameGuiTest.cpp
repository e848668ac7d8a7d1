// The main window: its start-up state, the run states driven by the posted
// commands 20101, 20004 and 20006, Open, Save, Clear, the decoder switch,
// the view toggles and closing while workers run.
#include <gtest/gtest.h>

#include <algorithm>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include "app/DraveloApp.h"
#include "filters/dialogs/Filter.h"
#include "tools/AnalyzeDialog.h"
#include "tools/ConfigDialog.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"
#include "views/MessageList.h"
#include "views/MsgListData.h"
#include "views/MsgDetail.h"

namespace {

const std::string kSample = DRAVELO_SOURCE_DIR "/samples/plain-can.log";
const int kSampleFrames = 842;

const char* const kNoCard =
    "No CAN cards found in system.  Please confirm that the hardware and drivers are installed properly and "
    "try again.";

// The sash sits 100 pixels above the splitter's bottom edge.
void expectDetailPaneAtTheBottom(FrameFixture& fx) {
    // The expected sash is the splitter's client height less 100: a client height of 500 puts it
    // at 400. The lower pane must also be the detail view itself, so a restore that put another
    // window there fails here even when the height is right.
    wxSplitterWindow* splitter = fx.frame->splitter();
    EXPECT_EQ(splitter->GetSashPosition(), splitter->GetClientSize().GetHeight() - 100);
    EXPECT_EQ(splitter->GetWindow2(), fx.frame->detailView());
}

// Large files: where they part, not a diff of megabytes.
void expectSameText(const std::string& saved, const std::string& expected, FrameFixture& fx) {
    // Sizes are compared first. std::mismatch with both ranges stops at the shorter end, so a
    // saved file that is a clean prefix of the expected one still fails the check, and the byte
    // offset it reports is then the saved size.
    EXPECT_EQ(saved.size(), expected.size());
    const auto diff = std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end());
    EXPECT_TRUE(diff.first == saved.end() && diff.second == expected.end())
        << "first difference at byte " << (diff.first - saved.begin()) << " of " << saved.size()
        << "; frames stored " << fx.core.store()->getRange(nullptr, nullptr) << "; errors reported "
        << fx.events.errors().size();
}

TEST(MainFrame, StartsIdleWithItsCommandsInPlace) {
    FrameFixture fx;
    // Each row names a command, whether its toolbar tool or its menu item is checked, and the
    // state expected at start. wxID_OPEN and wxID_SAVE appear twice so that both the tool and the
    // menu item are covered.
    const struct {
        int id;
        bool tool;
        bool enabled;
    } enables[] = {
        {ID_STOP_CMD, true, false}, {ID_PLAY, true, true},          {wxID_OPEN, true, true},
        {wxID_OPEN, false, true},   {wxID_SAVE, true, true},        {wxID_SAVE, false, true},
        {ID_CLEAR, true, true},     {ID_DELTA_TIME, true, true},    {ID_DECODER_MENU, false, true},
        {ID_CHECK_UPDATES, false, false}, {ID_HARDWARE, false, true},
        {ID_ANALYZE, false, true},    {ID_FILTER, true, true},
    };
    // The streamed id and tool flag name the row that failed, since one loop runs all the rows.
    for (const auto& e : enables)
        EXPECT_EQ(e.tool ? fx.toolEnabled(e.id) : fx.menuEnabled(e.id), e.enabled) << e.id << " tool " << e.tool;
    EXPECT_TRUE(fx.menuChecked(ID_MESSAGE_DETAIL));
    EXPECT_TRUE(fx.menuChecked(ID_STATUS_BAR));
    // The status bar starts with two fields.
    EXPECT_EQ(fx.frame->GetStatusBar()->GetFieldsCount(), 2);
    ASSERT_TRUE(fx.frame->splitter()->IsSplit());
    EXPECT_EQ(fx.frame->splitter()->GetWindow2(), fx.frame->detailView());
    expectDetailPaneAtTheBottom(fx);
}

TEST(MainFrame, TheToolDialogsAreHiddenResizableChildrenWithTheirCommandsEnabled) {
    FrameFixture fx(2, 64);
    // The dialogs are built from the frame by createToolDialogs, and the checks below look only at
    // what that call returns.
    const ToolDialogs dialogs = createToolDialogs(fx.frame);
    const struct {
        wxDialog* dialog;
        int id;
        const char* title;
    } expected[] = {
        {dialogs.config, 20400, "CAN Hardware Configuration"},
        {dialogs.filter, 20401, "Message Filter"},
        {dialogs.analyze, 20403, "CAN bus analyzer"},
    };
    for (const auto& e : expected) {
        ASSERT_NE(e.dialog, nullptr) << e.title;
        EXPECT_EQ(e.dialog->GetId(), e.id) << e.title;
        EXPECT_EQ(e.dialog->GetTitle(), e.title);
        EXPECT_EQ(e.dialog->GetParent(), fx.frame) << e.title;
        EXPECT_FALSE(e.dialog->IsShown()) << e.title;
        // Each of the four style bits is tested on its own, so a dialog that lacks one of them
        // fails with that flag's value in the message.
        for (long flag : {wxCAPTION, wxSYSTEM_MENU, wxCLOSE_BOX, wxRESIZE_BORDER})
            EXPECT_TRUE(e.dialog->HasFlag(flag)) << e.title << " style " << flag;
    }
    EXPECT_TRUE(fx.menuEnabled(ID_ANALYZE));
    EXPECT_TRUE(fx.toolEnabled(ID_FILTER));
}

TEST(MainFrame, TakesNineTenthsOfTheScreenUpTo800By600) {
    // Each side is nine tenths of the screen's and is capped on its own. 1024 by 768 gives about
    // 921 by 691, capped to 800 by 600. 800 by 600 gives 720 by 540, under both caps. 1000 by 500
    // gives 900 by 450, and only the width is capped.
    EXPECT_EQ(mainWindowSize(1024, 768), wxSize(800, 600));
    EXPECT_EQ(mainWindowSize(800, 600), wxSize(720, 540));
    EXPECT_EQ(mainWindowSize(1000, 500), wxSize(800, 450));
}

TEST(MainFrame, TheDecoderItemOfTheModeIsChecked) {
    const struct {
        int mode;
        int checked;
    } cases[] = {{1, ID_DECODER_RAW}, {2, ID_DECODER_CANOPEN}, {3, ID_DECODER_RAW}};
    for (const auto& c : cases) {
        FrameFixture fx(c.mode, 64);
        EXPECT_TRUE(fx.menuChecked(c.checked)) << c.mode;
        EXPECT_TRUE(fx.menuShownChecked(c.checked)) << c.mode;
    }
}

TEST(MainFrame, ToolImagesAreSixteenPixelsWithATransparentBackground) {
    for (const char* name : {"icons/stock_open.png", "icons/stock_save.png", "icons/stock_media-play.png",
                             "icons/stock_media-stop.png", "icons/stock_close.png",
                             "icons/stock_standard-filter.png", "icons/delta_time.png"}) {
        const wxBitmap bmp = MainFrame::loadIcon(name);
        ASSERT_TRUE(bmp.IsOk()) << name;
        EXPECT_EQ(bmp.GetWidth(), 16) << name;
        EXPECT_EQ(bmp.GetHeight(), 16) << name;
        const wxImage img = bmp.ConvertToImage();
        // The top-left pixel must be fully transparent. Its alpha value is read when the image has
        // an alpha channel, and otherwise the mask decides.
        const bool corner = img.HasAlpha() ? img.GetAlpha(0, 0) == 0 : img.IsTransparent(0, 0);
        EXPECT_TRUE(corner) << name;
    }
    // A name without its ".png" ending does not load, so loadIcon adds no extension.
    EXPECT_FALSE(MainFrame::loadIcon("icons/stock_open").IsOk());
}

TEST(MainFrame, OpenReadsTheFileToItsEndAndReturnsToIdle) {
    FrameFixture fx;
    fx.nextPath = kSample;
    fx.command(wxID_OPEN);
    // State 2 until the reader's end comes back as 20101 and then 20004.
    EXPECT_FALSE(fx.toolEnabled(ID_PLAY));
    EXPECT_TRUE(fx.toolEnabled(ID_STOP_CMD));
    EXPECT_FALSE(fx.toolEnabled(wxID_OPEN));
    EXPECT_FALSE(fx.menuEnabled(wxID_OPEN));
    EXPECT_FALSE(fx.menuEnabled(ID_DECODER_MENU));
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_FALSE(fx.toolEnabled(ID_STOP_CMD));
    EXPECT_TRUE(fx.menuEnabled(ID_DECODER_MENU));
    // After idle, no reader is left behind in the read manager.
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);

    int32_t first = -1, last = -1;
    EXPECT_EQ(fx.core.store()->getRange(&first, &last), kSampleFrames);
    MsgListData* data = fx.frame->messageList()->data();
    // The list learns of new frames through events, so the test pumps until the scroll range
    // catches up before checking it.
    pumpUntil([&] { return data->GetScrollRange(wxVERTICAL) == kSampleFrames; });
    EXPECT_EQ(data->GetScrollRange(wxVERTICAL), kSampleFrames);  // every frame is listed
    // The top row is the frame count less one page: with 842 frames and 20 rows per page, row 822
    // is on top and the last frame is on the bottom row.
    EXPECT_EQ(data->top(), kSampleFrames - data->rowsPerPage());  // following: the last one at the bottom
    for (int i = 0; i < kSampleFrames; ++i) ASSERT_TRUE(data->rowTexts(i, false).valid) << i;
    // Column 2 of the first row holds the frame's id as ten-digit hex text.
    EXPECT_EQ(data->rowTexts(0, false).column[2], "0x00000100");
    EXPECT_TRUE(fx.events.errors().empty());
}

// Nothing runs after the error, so nothing would ever end the run: the
// window is idle at once. What was stored before stays, listed as it was: a
// mistyped name must not lose an unsaved capture.
TEST(MainFrame, AFileThatCannotBeOpenedIsReportedAndTheWindowStaysIdle) {
    FrameFixture fx;
    // Three frames stored before the failed Open stand for an unsaved capture that must survive
    // it.
    storeEarlierCapture(fx, 3);
    fx.nextPath = "/nonexistent/x.log";
    fx.command(wxID_OPEN);
    ASSERT_EQ(fx.events.errors().size(), 1u);
    EXPECT_EQ(fx.events.errors()[0], "Error opening log file: Unable to open log file: /nonexistent/x.log");
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
    expectEarlierCaptureKept(fx, 3);
    for (int id : {int(ID_PLAY), int(wxID_OPEN)}) EXPECT_TRUE(fx.toolEnabled(id)) << id;
    EXPECT_FALSE(fx.toolEnabled(ID_STOP_CMD));
    EXPECT_TRUE(fx.menuEnabled(wxID_OPEN));
    EXPECT_TRUE(fx.menuEnabled(ID_DECODER_MENU));
    // And the next Open works as the first would have: the earlier frames go
    // once, before the file's first frame is stored.
    ClearWatch watch(*fx.core.store(), fx.core.parser());
    fx.nextPath = kSample;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), kSampleFrames);
    EXPECT_EQ(watch.clears(), 1);
    EXPECT_EQ(watch.trackedBeforeLastClear(), 0);
}

TEST(MainFrame, SaveWhileIdleWritesTheStoredFramesOnce) {
    TempDir dir;
    FrameFixture fx;
    fx.nextPath = kSample;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    fx.nextPath = dir.file("saved.log");
    fx.command(wxID_SAVE);
    // The writer exists as soon as the command returns. Save is disabled in both tool and menu
    // while it runs, and enabled again once it ends.
    ASSERT_TRUE(fx.frame->hasLogWriter());
    EXPECT_FALSE(fx.toolEnabled(wxID_SAVE));
    EXPECT_FALSE(fx.menuEnabled(wxID_SAVE));
    ASSERT_TRUE(fx.waitUntilIdle());  // the one-shot writer ends by itself
    EXPECT_TRUE(fx.toolEnabled(wxID_SAVE));
    EXPECT_TRUE(fx.menuEnabled(wxID_SAVE));
    // The example log is in the writer's own format: the copy is exact.
    EXPECT_EQ(readWholeFile(dir.file("saved.log")), readWholeFile(kSample));
}

// Clear and Open stay at hand while the file is written; the file still
// holds exactly what was stored when Save was chosen.
TEST(MainFrame, SaveWhileIdleKeepsItsFramesWhenClearAndOpenFollowAtOnce) {
    TempDir dir;
    // Clear and Open are sent while hasLogWriter still holds. The store ends with the sample's
    // frames alone, yet the saved file must equal the 300000-frame input byte for byte.
    writeLogFile(dir.file("big.log"), 300000);
    FrameFixture fx;
    fx.nextPath = dir.file("big.log");
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    fx.nextPath = dir.file("saved.log");
    fx.command(wxID_SAVE);
    ASSERT_TRUE(fx.frame->hasLogWriter());
    EXPECT_TRUE(fx.toolEnabled(ID_CLEAR));
    EXPECT_TRUE(fx.toolEnabled(wxID_OPEN));
    fx.command(ID_CLEAR);
    fx.nextPath = kSample;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), kSampleFrames);
    expectSameText(readWholeFile(dir.file("saved.log")), readWholeFile(dir.file("big.log")), fx);
}

TEST(MainFrame, SaveWithNothingStoredWhileIdleOnlyExplains) {
    FrameFixture fx;
    // Nothing is stored, so no file name is asked for: the one message is the whole answer, and no
    // writer is made.
    fx.command(wxID_SAVE);
    EXPECT_EQ(fx.filesAsked, 0);
    ASSERT_EQ(fx.messages.size(), 1u);
    EXPECT_EQ(fx.messages[0].text,
              "There are currently no CAN messages to save.\n\nIf you want to record new data as it's received, "
              "first press the 'play' button to start receiving CAN messages, then press 'save' to select a "
              "file.");
    EXPECT_EQ(fx.messages[0].caption, "Message");
    EXPECT_FALSE(fx.frame->hasLogWriter());
}

TEST(MainFrame, SaveToAFileThatCannotBeCreatedIsReported) {
    FrameFixture fx;
    // One empty frame is stored so that Save gets as far as asking for a file and trying to create
    // it.
    fx.core.store()->add(CanFrame());
    fx.nextPath = "/nonexistent/out.log";
    fx.command(wxID_SAVE);
    ASSERT_EQ(fx.messages.size(), 1u);
    EXPECT_EQ(fx.messages[0].text, "Unable to open log file: /nonexistent/out.log");
    EXPECT_EQ(fx.messages[0].caption, "Message");
    EXPECT_FALSE(fx.frame->hasLogWriter());
    // A failed create leaves Save enabled, so the user can try another name.
    EXPECT_TRUE(fx.toolEnabled(wxID_SAVE));
}

TEST(MainFrame, SaveDuringALogReadFollowsItToTheEnd) {
    TempDir dir;
    writeLogFile(dir.file("big.log"), 200000);
    FrameFixture fx;
    fx.nextPath = dir.file("big.log");
    fx.command(wxID_OPEN);
    // Save is issued straight after Open, without waiting, so it lands while the read is still
    // storing frames.
    fx.nextPath = dir.file("saved.log");
    fx.command(wxID_SAVE);  // Play is disabled: the writer follows
    ASSERT_TRUE(fx.frame->hasLogWriter());
    // The read's end stops the run, which stops the writer after a last pass.
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 200000);
    expectSameText(readWholeFile(dir.file("saved.log")), readWholeFile(dir.file("big.log")), fx);
}

TEST(MainFrame, ClosingWhileAReaderAndAWriterRunLeavesACompleteFile) {
    TempDir dir;
    // A million frames, so the read is still going when the close comes after the first thousand
    // are stored.
    writeLogFile(dir.file("big.log"), 1000000);
    const std::string input = readWholeFile(dir.file("big.log"));
    FrameFixture fx;
    fx.nextPath = dir.file("big.log");
    fx.command(wxID_OPEN);
    fx.nextPath = dir.file("saved.log");
    fx.command(wxID_SAVE);
    pumpUntil([&] { return fx.core.store()->getRange(nullptr, nullptr) > 1000; });
    fx.close();
    ASSERT_TRUE(fx.frameGone);
    // Closing stops every reader: none is left once the frame is gone.
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
    // Every frame stored before the close is in the file, in order, whole.
    const int stored = fx.core.store()->getRange(nullptr, nullptr);
    const std::string saved = readWholeFile(dir.file("saved.log"));
    size_t end = 0;
    // Each pass moves end just past the next newline, because find returns the newline's position
    // and the +1 steps over it. With stored at 3, end lands after the third line, so the expected
    // text is the first three lines whole.
    for (int i = 0; i < stored; ++i) end = input.find('\n', end) + 1;
    const std::string expected = input.substr(0, end);
    EXPECT_EQ(saved.size(), expected.size()) << stored << " frames stored";
    expectSameText(saved, expected, fx);
}

TEST(MainFrame, ClearEmptiesTheListAndTheDetail) {
    FrameFixture fx;
    fx.nextPath = kSample;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    MsgListData* data = fx.frame->messageList()->data();
    // Selecting row 5 shows that frame in the detail view; Clear must reset both the selection and
    // the detail to -1.
    data->selectRow(5);
    ASSERT_EQ(fx.frame->detailView()->msgIndex(), 5);
    fx.command(ID_CLEAR);
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 0);
    EXPECT_EQ(data->selected(), -1);
    EXPECT_EQ(fx.frame->detailView()->msgIndex(), -1);
}

TEST(MainFrame, ChangingTheDecoderEmptiesTheStore) {
    FrameFixture fx(2, 64);
    for (int i = 0; i < 5; ++i) fx.core.store()->add(CanFrame());
    // Choosing the decoder already in force, mode 2, keeps the five frames; switching to RAW sets
    // mode 1 and empties the store.
    fx.command(ID_DECODER_CANOPEN);  // the mode in force: nothing changes
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 5);
    fx.command(ID_DECODER_RAW);
    EXPECT_EQ(fx.core.mode(), 1);
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 0);
}

// A click on a decoder item reaches the window only when GTK finds that it
// changed the radio item. DeviceNet has no item and shows as "RAW", already
// checked; choosing "RAW" there still switches to plain CAN.
TEST(MainFrame, ChoosingADecoderItemPutsItsModeInForce) {
    const struct {
        int mode;
        int item;
        int newMode;
    } cases[] = {
        {3, ID_DECODER_RAW, 1},     {3, ID_DECODER_CANOPEN, 2}, {2, ID_DECODER_RAW, 1},
        {1, ID_DECODER_CANOPEN, 2}, {1, ID_DECODER_RAW, 1},     {2, ID_DECODER_CANOPEN, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", item " << c.item);
        FrameFixture fx(c.mode, 64);
        // The other decoder item must show unchecked afterwards, so the two radio items never show
        // checked together.
        const int other = c.item == ID_DECODER_RAW ? ID_DECODER_CANOPEN : ID_DECODER_RAW;
        for (int i = 0; i < 5; ++i) fx.core.store()->add(CanFrame());
        fx.choose(c.item);
        EXPECT_EQ(fx.core.mode(), c.newMode);
        // A change of mode empties the store; the mode in force keeps it.
        EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), c.mode == c.newMode ? 5 : 0);
        EXPECT_TRUE(fx.menuShownChecked(c.item));
        EXPECT_FALSE(fx.menuShownChecked(other));
        EXPECT_TRUE(fx.menuChecked(c.item));

        // One more frame is added, then the same item is chosen again. The mode is now unchanged,
        // so the store keeps its frames: 6 if the first choice changed nothing, 1 if it had
        // emptied the store.
        fx.core.store()->add(CanFrame());  // and once more: now the mode in force
        fx.choose(c.item);
        EXPECT_EQ(fx.core.mode(), c.newMode);
        EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), c.mode == c.newMode ? 6 : 1);
        EXPECT_TRUE(fx.menuShownChecked(c.item));
    }
}

TEST(MainFrame, RefusalsAndTheAboutBoxSpeakInMessageBoxes) {
    FrameFixture fx(2, 64);
    fx.core.store()->add(CanFrame());
    // In mode 2 the test finds no card, so Play only refuses with kNoCard and the window stays
    // idle.
    fx.command(ID_PLAY);
    fx.command(wxID_ABOUT);
    ASSERT_EQ(fx.messages.size(), 2u);
    EXPECT_EQ(fx.messages[0].text, kNoCard);
    EXPECT_EQ(fx.messages[0].caption, "Message");
    EXPECT_EQ(fx.messages[1].text, "Quelta Dravelo \n\nVersion 0.12");
    EXPECT_EQ(fx.messages[1].caption, "About Dravelo");
    EXPECT_FALSE(fx.messages[0].onTheFrame);  // refusals: no parent, centred
    EXPECT_TRUE(fx.messages[1].onTheFrame);   // the About box belongs to the window
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));  // Play found no card: still idle, store kept
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), 1);
}

TEST(MainFrame, AStopPostedWhileIdleKeepsItIdle) {
    FrameFixture fx(2, 64);
    // The Stop is queued as an event rather than sent through command, so it arrives through the
    // event loop as a posted stop would, and 50 ms of pumping lets it be handled.
    wxQueueEvent(fx.frame, new wxCommandEvent(wxEVT_MENU, ID_STOP_CMD));
    pumpEvents(50);
    EXPECT_TRUE(fx.toolEnabled(ID_PLAY));
    EXPECT_FALSE(fx.toolEnabled(ID_STOP_CMD));
}

TEST(MainFrame, ViewItemsHideAndRestoreTheDetailAndTheStatusBar) {
    FrameFixture fx(2, 64);
    // The bar is kept before it is hidden: hiding must detach it from the frame without destroying
    // it, and showing it again must bring back the same window.
    wxStatusBar* bar = fx.frame->statusBarWindow();
    fx.frame->GetMenuBar()->Check(ID_MESSAGE_DETAIL, false);  // as the library does before the command
    fx.command(ID_MESSAGE_DETAIL);
    EXPECT_FALSE(fx.frame->splitter()->IsSplit());
    EXPECT_FALSE(fx.frame->detailView()->IsShown());
    fx.frame->GetMenuBar()->Check(ID_MESSAGE_DETAIL, true);
    fx.command(ID_MESSAGE_DETAIL);
    EXPECT_TRUE(fx.frame->splitter()->IsSplit());
    pumpEvents(50);
    expectDetailPaneAtTheBottom(fx);

    fx.frame->GetMenuBar()->Check(ID_STATUS_BAR, false);
    fx.command(ID_STATUS_BAR);
    EXPECT_EQ(fx.frame->GetStatusBar(), nullptr);
    EXPECT_FALSE(bar->IsShown());
    fx.frame->GetMenuBar()->Check(ID_STATUS_BAR, true);
    fx.command(ID_STATUS_BAR);
    EXPECT_EQ(fx.frame->GetStatusBar(), bar);
    EXPECT_TRUE(bar->IsShown());

    // Delta time starts off, and one command turns it on.
    EXPECT_FALSE(fx.frame->messageList()->deltaTime());
    fx.command(ID_DELTA_TIME);
    EXPECT_TRUE(fx.frame->messageList()->deltaTime());
}

}  // namespace
