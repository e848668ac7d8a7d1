// Ending the open dialogs, as a termination request does before it closes
// the main window: each kind the program shows modally returns as cancelled.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/ModalDialogs.h"
#include "tests/support/gui/GuiPump.h"

namespace {

// Shows a dialog with show() and ends it with endModalDialogs() from the
// dialog's own event loop once it is up. A dialog that does not end would
// hold the test program for good, so after ten seconds it ends the program
// with the reason.
struct Ended {
    int result;
    int endedCount;
};
Ended showAndEnd(const char* name, const std::function<int()>& show) {
    int endedCount = 0;
    wxStopWatch watch;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        endedCount += endModalDialogs();
        if (endedCount > 0) poll.Stop();
        if (watch.Time() > 10000) {
            std::fprintf(stderr, "FAIL: the %s was still open after 10 s\n", name);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    poll.Start(50);
    const int result = show();
    poll.Stop();
    return {result, endedCount};
}

TEST(ModalDialogs, EachKindOfOpenDialogIsEndedAsCancelled) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Dravelo Main Window");
    frame->Show();
    pumpEvents(50);
    const struct {
        const char* name;
        std::function<int()> show;
    } cases[] = {
        // wxMessageBox, as an error report shows it: a native dialog.
        {"message box",
         [] {
             return wxMessageDialog(nullptr, "Error opening log file: x", "Message",
                                    wxOK | wxCENTRE)
                 .ShowModal();
         }},
        // The About box: a native dialog on the main window.
        {"about box",
         [&] {
             return wxMessageDialog(frame, "Quelta Dravelo", "About Dravelo", wxOK).ShowModal();
         }},
        // Open and Save: the native chooser in the toolkit's modal loop.
        {"file dialog",
         [&] {
             wxFileDialog dialog(frame, "Select log file", "", "",
                                 "Log files (*.log)|*.log|All files(*.*)|*", wxFD_OPEN);
             return dialog.ShowModal();
         }},
        {"dialog of the program",
         [&] {
             wxDialog dialog(frame, wxID_ANY, "CAN Hardware Configuration");
             return dialog.ShowModal();
         }},
    };
    for (const auto& c : cases) {
        const Ended ended = showAndEnd(c.name, c.show);
        EXPECT_EQ(ended.result, wxID_CANCEL) << c.name;
        EXPECT_EQ(ended.endedCount, 1) << c.name;
        pumpEvents(50);
        EXPECT_EQ(endModalDialogs(), 0) << c.name << ": nothing is left open";
    }
    EXPECT_TRUE(frame->IsShown());  // only the dialogs end
    frame->Destroy();
    pumpEvents(50);
}

}  // namespace
