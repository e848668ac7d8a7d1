#include "tools/FirmwareProgressDialog.h"

#include <wx/progdlg.h>

FirmwareProgressDialog::~FirmwareProgressDialog() {
    end();
}

void FirmwareProgressDialog::begin(const wxString& title, const wxString& message, int maximum) {
    end();
    dialog =
        new wxProgressDialog(title, message, maximum, nullptr, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
}

void FirmwareProgressDialog::update(int position, const wxString& message) {
    // The dialog keeps its message when given an empty one.
    if (dialog) dialog->Update(position, message);
}

void FirmwareProgressDialog::end() {
    if (!dialog) return;
    // Deleted now, not at idle time: the rest of the program takes input
    // again as soon as the download has ended.
    delete dialog;
    dialog = nullptr;
}

void FirmwareProgressDialog::pause(int milliseconds) {
    if (pauseHook)
        pauseHook(milliseconds);
    else
        FirmwareProgress::pause(milliseconds);
}
