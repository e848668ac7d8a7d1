#pragma once

#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>
#include <list>
#include <string>

// Answers the next file dialog as a user does, with real keys: once the
// dialog is up and has had time to show its folder, the pointer goes over it
// (at the screen's centre), the name is typed into its name field when one
// is given, then Enter, and Enter again each second while the dialog stays:
// an Enter may come before the dialog takes it, and a question whether to
// replace the file takes Enter as its default, Replace. A dialog still open
// some seconds on is cancelled with Escape, so that nothing waits for a
// person.
class FileDialogUser : private wxModalDialogHook {
public:
    explicit FileDialogUser(const std::string& typedName = "");

private:
    // The toolkit's file dialog is not among the top-level windows: it is
    // seen as it is shown and as it ends.
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

    // Each step runs on a timer of its own: a question the dialog asks runs
    // its own loop inside the step that caused it, where that step's timer
    // cannot fire again, but a newer one can.
    void after(int milliseconds, std::function<void()> step);
    void waitForTheDialog();
    void answer();
    void pressEnter();
    void pressEscape();

    std::string typedName_;
    wxDialog* dialog_ = nullptr;  // the file dialog while it is shown
    wxStopWatch clock_;
    std::list<wxTimer> timers_;
};

// The process's directory for a while: a file dialog without a folder of its
// own opens there.
class InDirectory {
public:
    explicit InDirectory(const std::string& path);
    ~InDirectory();

private:
    std::filesystem::path previous_;
};
