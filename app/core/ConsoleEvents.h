#pragma once

#include "capture/CaptureEvents.h"

// Capture events where there is no window: errors go to standard error, one
// line each; the rest has no one to tell.
class ConsoleEvents : public CaptureEvents {
public:
    void readerFileEnded() override {}
    void stopRequested() override {}
    void logWriterStopped() override {}
    void reportError(const wxString& text) override;
};
