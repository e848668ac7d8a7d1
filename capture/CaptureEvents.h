#pragma once

#include <wx/string.h>

// How the capture layer reports to whoever runs it (the main window, the
// command line, the decode test tool). Called from worker threads as well as
// from the GUI thread: an implementation queues, it does not act inline.
class CaptureEvents {
public:
    virtual ~CaptureEvents() = default;
    virtual void readerFileEnded() = 0;   // a reader's log file has ended (20101)
    virtual void stopRequested() = 0;     // no reader is left, or capture must stop (20004)
    virtual void logWriterStopped() = 0;  // the log writer has stopped (20006)
    virtual void reportError(const wxString& text) = 0;  // shown to the user
};
