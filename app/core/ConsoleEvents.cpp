#include "app/core/ConsoleEvents.h"

#include <cstdio>

void ConsoleEvents::reportError(const wxString& text) {
    // One line whatever the text holds: its own line ends become blanks.
    wxString line = text;
    line.Replace("\r\n", " ");
    line.Replace("\n", " ");
    line.Replace("\r", " ");
    std::fprintf(stderr, "%s\n", static_cast<const char*>(line.utf8_str()));
    std::fflush(stderr);
}
