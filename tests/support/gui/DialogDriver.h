#pragma once

#include <wx/window.h>

#include <functional>

// Drives dialogs the way a user does, from a test.

// A click: the button's command event, which goes up to its dialog.
void clickButton(wxWindow* dialog, int id);

// The top-level window of type T that is shown modally now, or null.
template <class T>
T* modalDialog() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<T*>(w);
        if (dialog && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

// Runs `drive` from inside the next modal loop, once `find` sees the dialog
// (it is tried again on later turns of the loop). When `drive` returns the
// dialog must have ended; otherwise the test fails and the dialog is
// cancelled, so that nothing waits for a person.
void whenModal(std::function<wxWindow*()> find, std::function<void(wxWindow*)> drive,
               int tries = 100);
