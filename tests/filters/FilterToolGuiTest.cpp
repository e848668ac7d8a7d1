// The filter dialog in the running program: the main window's filter tool
// shows it, and the filter set there drops frames while a log file is read
// through the main window's Open.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include "app/MainFrame.h"
#include "filters/dialogs/Filter.h"
#include "filters/dialogs/FilterElement.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/DialogDriver.h"
#include "tests/support/gui/FrameFixture.h"

namespace {

TEST(FilterTool, ShowsTheDialogWhoseFilterDropsFramesOfAnOpenedFile) {
    FrameFixture fx(1, 100000);
    // As the application does at start-up.
    auto* dialog = new Filter(fx.frame, ID_FILTER_DIALOG, "Message Filter", wxDefaultPosition,
                              wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    fx.frame->setFilterDialog(dialog);
    fx.core.connectCapture(&fx.events, dialog);
    EXPECT_TRUE(fx.toolEnabled(ID_FILTER));
    EXPECT_FALSE(dialog->IsShown());

    fx.command(ID_FILTER);
    EXPECT_TRUE(dialog->IsShown());

    // Element A: identifier 0x105 or 0x125 (bit 5 left out of the mask).
    whenModal([] { return modalDialog<FilterElement>(); },
              [](wxWindow* e) {
                  static_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_ELEMENT_MASK, e))
                      ->SetValue("0x7df");
                  static_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_ELEMENT_VALUE, e))
                      ->SetValue("0x105");
                  clickButton(e, wxID_OK);
              });
    clickButton(dialog, ID_FILTER_ADD);
    ASSERT_EQ(dialog->elementCount, 1);
    dialog->expressionText->SetValue("a");
    clickButton(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown());

    // Identifiers 0x100 + i % 50 for i = 0..999: 0x105 and 0x125 come 20 times each.
    TempDir dir;
    writeLogFile(dir.file("f.log"), 1000);
    fx.nextPath = dir.file("f.log");
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());

    int32_t first = 0, last = -1;
    ASSERT_EQ(fx.core.store()->getRange(&first, &last), 40);
    for (int32_t i = first; i <= last; ++i) {
        CanFrame f;
        ASSERT_TRUE(fx.core.store()->get(i, f));
        const uint32_t line = f.timestamp / 100;  // the file's time stamps are 100 x line
        EXPECT_EQ(f.id, 0x100 + line % 50);
        EXPECT_TRUE(f.id == 0x105 || f.id == 0x125) << std::hex << f.id;
    }
    EXPECT_TRUE(fx.events.errors().empty());
}

}  // namespace
