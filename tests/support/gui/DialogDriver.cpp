/*
 * clickButton sends the command event synchronously, so its handlers have run when it returns.
 * whenModal queues its check with CallAfter, so the check runs from the dialog's event loop, and
 * it requeues itself until the tries run out: 100 tries give 101 looks.
 */
#include "tests/support/gui/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>

void clickButton(wxWindow* dialog, int id) {
    wxWindow* button = wxWindow::FindWindowById(id, dialog);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void whenModal(std::function<wxWindow*()> find, std::function<void(wxWindow*)> drive, int tries) {
    wxTheApp->CallAfter([find, drive, tries] {
        auto* dialog = dynamic_cast<wxDialog*>(find());
        if (!dialog) {
            if (tries > 0)
                whenModal(find, drive, tries - 1);
            else
                ADD_FAILURE() << "the dialog was never shown";
            return;
        }
        drive(dialog);
        if (dialog->IsModal()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->EndModal(wxID_CANCEL);
        }
    });
}
