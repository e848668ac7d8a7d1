#pragma once

#include <wx/string.h>

#include <cstdint>

// What a card tells about itself.
struct CardInfo {
    wxString firmwareVersion;  // "%d.%02d.%02d"
    wxString revision;         // "rev %d"
    wxString driverVersion;    // "%d.%02d.%02d"
    uint32_t serialNumber = 0;
    uint32_t value1 = 0;
    float reading2 = 0;
    float reading3 = 0;
    float reading4 = 0;
    int captureClockMHz = 0;  // sample clock of the bus capture
};
