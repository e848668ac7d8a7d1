/*
 * Runs the toolkit's event loop in a polling cycle of yield, pending events and idle processing
 * until the caller's condition holds or the time bound passes. pumpEvents uses it with a condition
 * that never holds.
 */
#include "tests/support/gui/GuiPump.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

bool pumpUntil(const std::function<bool()>& condition, int maxMilliseconds) {
    wxStopWatch watch;
    for (;;) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();  // also deletes windows that were destroyed
        // The condition is checked only after a full round of events, so one that is already true
        // still lets the toolkit run once.
        if (condition()) return true;
        if (watch.Time() > maxMilliseconds) return false;
        wxMilliSleep(5);
    }
}

void pumpEvents(int milliseconds) {
    pumpUntil([] { return false; }, milliseconds);
}
