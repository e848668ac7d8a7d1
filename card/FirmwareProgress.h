#pragma once

#include <wx/string.h>

#include <chrono>
#include <thread>

// What a firmware download shows while it runs, and how it pauses between
// attempts. The hardware dialog shows it in a progress dialog; the card layer
// itself knows no windows.
class FirmwareProgress {
public:
    virtual ~FirmwareProgress() = default;
    // The download starts: a bar from 0 to maximum with a title and a message.
    virtual void begin(const wxString& title, const wxString& message, int maximum) = 0;
    // The bar moves to position; an empty message keeps the one shown.
    virtual void update(int position, const wxString& message) = 0;
    // The download has ended, whichever way.
    virtual void end() = 0;
    // The pause after a failed attempt, while its message is shown.
    virtual void pause(int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};
