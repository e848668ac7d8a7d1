#include "tests/support/gui/FileDialogUser.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include <utility>

namespace {
constexpr int kLookMs = 100;      // between looks for the dialog
constexpr int kSettleMs = 1000;   // for the dialog to show its folder
constexpr int kTypedMs = 500;     // for it to take in a typed name
constexpr int kEnterMs = 1000;    // between presses of Enter
constexpr int kGiveUpMs = 10000;  // from the start
}  // namespace

FileDialogUser::FileDialogUser(const std::string& typedName) : typedName_(typedName) {
    Register();
    after(kLookMs, [this] { waitForTheDialog(); });
}

int FileDialogUser::Enter(wxDialog* dialog) {
    if (dynamic_cast<wxFileDialog*>(dialog)) dialog_ = dialog;
    return wxID_NONE;  // shown as it is
}

void FileDialogUser::Exit(wxDialog* dialog) {
    if (dialog == dialog_) dialog_ = nullptr;
}

void FileDialogUser::after(int milliseconds, std::function<void()> step) {
    wxTimer& timer = timers_.emplace_back();
    timer.Bind(wxEVT_TIMER, [step = std::move(step)](wxTimerEvent&) { step(); });
    timer.StartOnce(milliseconds);
}

void FileDialogUser::waitForTheDialog() {
    if (dialog_)
        after(kSettleMs, [this] { answer(); });
    else if (clock_.Time() > kGiveUpMs)
        ADD_FAILURE() << "no file dialog was shown";
    else
        after(kLookMs, [this] { waitForTheDialog(); });
}

void FileDialogUser::answer() {
    int width = 0, height = 0;
    wxDisplaySize(&width, &height);
    wxUIActionSimulator user;
    user.MouseMove(width / 2, height / 2);
    if (!typedName_.empty()) user.Text(typedName_.c_str());
    after(kTypedMs, [this] { pressEnter(); });
}

void FileDialogUser::pressEnter() {
    if (!dialog_) return;
    if (clock_.Time() > kGiveUpMs) {
        ADD_FAILURE() << "the file dialog did not accept the file";
        return pressEscape();
    }
    wxUIActionSimulator().Char(WXK_RETURN);
    after(kEnterMs, [this] { pressEnter(); });
}

// Once for a question on top of the dialog, again for the dialog.
void FileDialogUser::pressEscape() {
    if (!dialog_) return;
    wxUIActionSimulator().Char(WXK_ESCAPE);
    after(kEnterMs, [this] { pressEscape(); });
}

InDirectory::InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
}

InDirectory::~InDirectory() {
    std::filesystem::current_path(previous_);
}
