#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/core/AppCore.h"
#include "capture/CaptureEvents.h"

// Capture events as the application delivers them: queued to the main
// window as menu commands. Errors are recorded.
class FramePoster : public CaptureEvents {
public:
    void readerFileEnded() override { post(20101); }
    void stopRequested() override { post(20004); }
    void logWriterStopped() override { post(20006); }
    void reportError(const wxString& text) override;
    std::vector<std::string> errors();

    wxWindow* target = nullptr;  // set before any worker runs

private:
    void post(int id);
    std::mutex lock_;
    std::vector<std::string> errors_;
};

// A main window on a core of its own, with the file and message dialogs
// replaced: the next file path is given by the test, messages are recorded.
class FrameFixture {
public:
    // beforeShow runs once the window is made and before it is shown or has
    // had a layout, as where start-up reads a log given on the command line.
    explicit FrameFixture(int mode = 2, int32_t capacity = 2000000,
                          const std::function<void(FrameFixture&)>& beforeShow = nullptr);
    ~FrameFixture();

    void command(int id);
    // Chooses a menu item as a click on it does: GTK activates the item,
    // and the library reports a command only when a check or radio item
    // changed by it.
    void choose(int id);
    // Whether GTK shows the item checked, whatever the library records.
    bool menuShownChecked(int id);
    bool toolEnabled(int id);
    bool menuEnabled(int id);
    bool menuChecked(int id);
    // Waits until nothing runs any more (Play enabled again) and no log
    // writer is left.
    bool waitUntilIdle();
    // Closes the window as the user does and waits until it is gone.
    void close();

    FramePoster events;
    AppCore core;
    MainFrame* frame = nullptr;
    bool frameGone = false;
    wxString nextPath;
    int filesAsked = 0;
    // The window's own file dialog, which the fixture replaces.
    std::function<wxString(bool save)> windowChooseFile;
    struct Message {
        std::string text;
        std::string caption;
        bool onTheFrame;  // parented to the main window, else centred on the screen
    };
    std::vector<Message> messages;
    // Lines the window wrote to standard error.
    std::vector<std::string> printed;
};

// A log file of n data frames in the program's own format.
void writeLogFile(const std::string& path, int n);

// What an earlier capture left: n frames with identifiers 0xE00 + i, listed,
// the last one selected. Kept says whether the store and the list still show
// it as they did (the selection goes with any clear of the store).
void storeEarlierCapture(FrameFixture& fx, int n);
void expectEarlierCaptureKept(FrameFixture& fx, int n);
