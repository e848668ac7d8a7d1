// Closing the window and Stop while a save still writes: a FIFO whose
// reader holds it open and does not read is never waited on; a save that
// progresses, however slowly, is finished while the window goes on
// answering, unless the user abandons it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/SaveFinishDialog.h"
#include "capture/LogLineFormat.h"
#include "tests/support/HeldFifo.h"
#include "tests/support/SaveReports.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "tests/support/gui/GuiPump.h"

namespace {

// Megabytes of text: far more than a FIFO holds.
constexpr int kManyFrames = 60000;

// Stores count frames; returns the text that saving them writes.
std::string storeFrames(FrameFixture& fx, int count) {
    CanFrame frame;
    frame.setLength(8);
    std::string text;
    char line[kMaxLogLineSize];
    for (int i = 0; i < count; ++i) {
        frame.timestamp = static_cast<uint32_t>(i);
        frame.id = 0x180 + i % 64;
        fx.core.store()->add(frame);
        text.append(line, formatLogLine(frame, line));
    }
    return text;
}

bool finishing(FrameFixture& fx) {
    return !fx.frameGone && fx.frame->saveFinishDialog();
}

// A window that saves its frames into a FIFO which the test holds: megabytes
// of text, far more than the FIFO takes before it is read.
struct SavingWindow {
    explicit SavingWindow(const char* name = "held.log") : path(dir.file(name)), fifo(path) {
        saved = storeFrames(fx, kManyFrames);
        fx.nextPath = path;
        fx.command(wxID_SAVE);
    }
    bool ok() { return fifo.ok() && fx.frame->hasLogWriter(); }

    TempDir dir;
    const std::string path;
    HeldFifo fifo;
    FrameFixture fx;
    std::string saved;  // the text of the frames stored
};

TEST(SaveStall, ClosingTheWindowDoesNotWaitForASaveThatIsNotRead) {
    SavingWindow w;
    ASSERT_TRUE(w.ok());
    pumpEvents(300);  // the FIFO is full and the writer waits
    w.fx.close();
    EXPECT_TRUE(w.fx.frameGone);
    EXPECT_FALSE(w.fifo.released()) << "the close waited for the FIFO's reader";
    bool ended = false;
    w.fifo.readToEnd(ended);
    EXPECT_TRUE(ended) << "the file was left open";
    // Said in a box before the program ends, and only there.
    ASSERT_EQ(w.fx.messages.size(), 1u);
    EXPECT_EQ(w.fx.messages[0].text, givenUpReport(w.path));
    EXPECT_EQ(w.fx.messages[0].caption, "Message");
    EXPECT_TRUE(w.fx.events.errors().empty());
}

// The box that shows the report runs an event loop of its own, in which the
// finishing dialog, destroyed but not deleted yet, may still refresh its
// count of bytes written: the writer is gone by then.
TEST(SaveStall, TheReportBoxAfterAGivenUpSaveRunsItsEventLoopSafely) {
    SavingWindow w;
    ASSERT_TRUE(w.ok());
    std::vector<std::string> shown;
    w.fx.frame->showMessage = [&shown](const wxString& text, const wxString&, wxWindow*) {
        shown.push_back(text.ToStdString());
        wxMilliSleep(300);  // busy a while: the dialog's refresh is due
        wxGUIEventLoop loop;
        wxTimer dismiss;
        dismiss.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        dismiss.StartOnce(400);
        loop.Run();
    };
    pumpEvents(300);  // the FIFO is full and the writer waits
    w.fx.frame->Close(true);
    ASSERT_TRUE(finishing(w.fx));
    EXPECT_TRUE(pumpUntil([&] { return w.fx.frameGone; }, 5000));
    EXPECT_EQ(shown, std::vector<std::string>{givenUpReport(w.path)});
    bool ended = false;
    w.fifo.readToEnd(ended);
    EXPECT_TRUE(ended);
}

TEST(SaveStall, ClosingDuringASaveThatProgressesFinishesItWhileTheWindowAnswers) {
    SavingWindow w("slow.log");
    ASSERT_TRUE(w.ok());
    FrameFixture& fx = w.fx;
    SlowFifoReader reader(w.fifo);  // seconds at this pace
    pumpEvents(200);
    fx.frame->Close(true);  // as File > Exit does

    // The close returns at once: the window stays and says what it waits for.
    ASSERT_TRUE(finishing(fx)) << "the close did not wait for the save";
    EXPECT_NE(fx.frame->saveFinishDialog()->messageText().find(w.path), wxString::npos);
    EXPECT_FALSE(fx.frame->IsEnabled()) << "the window takes commands while it closes";
    bool handled = false;
    fx.frame->CallAfter([&handled] { handled = true; });
    EXPECT_TRUE(pumpUntil([&] { return handled; }, 1000)) << "events wait";
    const wxString before = fx.frame->saveFinishDialog()->writtenText();
    EXPECT_TRUE(pumpUntil(
        [&] { return !finishing(fx) || fx.frame->saveFinishDialog()->writtenText() != before; }));
    EXPECT_TRUE(finishing(fx)) << "the save ended too soon to be watched";

    // The program ends once the save has, with the whole file written.
    EXPECT_TRUE(pumpUntil([&] { return fx.frameGone; }, 60000));
    reader.join();
    EXPECT_TRUE(reader.ended());
    EXPECT_TRUE(reader.text() == w.saved)
        << reader.text().size() << " of " << w.saved.size() << " bytes";
    EXPECT_TRUE(fx.messages.empty());
    EXPECT_TRUE(fx.events.errors().empty());
}

TEST(SaveStall, AbandoningTheSaveEndsTheProgramAndSaysTheFileIsIncomplete) {
    SavingWindow w;
    ASSERT_TRUE(w.ok());
    pumpEvents(200);
    w.fx.frame->Close(true);
    ASSERT_TRUE(finishing(w.fx));
    wxButton* abandon = w.fx.frame->saveFinishDialog()->abandonButton();
    wxCommandEvent click(wxEVT_BUTTON, abandon->GetId());
    click.SetEventObject(abandon);
    abandon->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(pumpUntil([&] { return w.fx.frameGone; }, 5000));
    EXPECT_FALSE(w.fifo.released());
    ASSERT_EQ(w.fx.messages.size(), 1u);
    EXPECT_EQ(w.fx.messages[0].text, abandonedReport(w.path));
    bool ended = false;
    w.fifo.readToEnd(ended);
    EXPECT_TRUE(ended);
}

// The program is asked to end (SIGTERM), also after the user closed the
// window: a save that makes no progress is given up after the limit, and
// said on standard error, not in a box.
TEST(SaveStall, TerminationGivesUpAStuckSaveAndSaysItOnStandardError) {
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed, then terminated" : "terminated");
        SavingWindow w;
        ASSERT_TRUE(w.ok());
        pumpEvents(200);
        if (closedFirst) {
            w.fx.frame->Close(true);
            ASSERT_TRUE(finishing(w.fx));
        }
        w.fx.frame->closeForTermination();
        EXPECT_TRUE(pumpUntil([&] { return w.fx.frameGone; }, 5000));
        EXPECT_FALSE(w.fifo.released());
        EXPECT_EQ(w.fx.printed, std::vector<std::string>{givenUpReport(w.path)});
        EXPECT_TRUE(w.fx.messages.empty());
    }
}

TEST(SaveStall, StopEndsACaptureSaveThatIsNotReadAndReportsIt) {
    TempDir dir;
    // A log read from a FIFO with no writer yet keeps the window in its run
    // state until Stop.
    const std::string input = dir.file("input.log");
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    const std::string path = dir.file("held.log");
    HeldFifo fifo(path);
    ASSERT_TRUE(fifo.ok());
    FrameFixture fx;
    fx.nextPath = input;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.toolEnabled(ID_STOP_CMD));
    storeFrames(fx, kManyFrames);
    fx.nextPath = path;
    fx.command(wxID_SAVE);  // Play is disabled: the writer follows
    ASSERT_TRUE(fx.frame->hasLogWriter());
    pumpEvents(300);
    fx.command(ID_STOP_CMD);
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_FALSE(fifo.released()) << "Stop waited for the FIFO's reader";
    EXPECT_TRUE(fx.toolEnabled(wxID_SAVE));
    EXPECT_EQ(fx.events.errors(), std::vector<std::string>{givenUpReport(path)});
    // The frames stay for a save elsewhere.
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), kManyFrames);
}

}  // namespace
