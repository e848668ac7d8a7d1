#pragma once

#include <wx/string.h>

#include <cstdint>

// What a port's status poll shows.
struct PortStatus {
    int bitRateIndex = -1;  // -1 when the card's rate code is not 1-8
    uint32_t openHandles = 0;
    wxString rxErrors;
    wxString txErrors;
    wxString state;
    int portOpen = 0;
    double busLoad = 0;  // percent
};
