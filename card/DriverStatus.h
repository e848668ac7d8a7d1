#pragma once

#include <cstdint>

// What a non-zero driver status becomes: the error code and its text.
struct DriverStatusEntry {
    uint32_t status;
    int code;
    const char* text;
};

// The entry of a known status; null for 0 and for any status the driver does
// not define (those become code 11, "Unknown CAN error %d").
const DriverStatusEntry* findDriverStatus(uint32_t status);

constexpr int UNKNOWN_STATUS_CODE = 11;
constexpr const char* UNKNOWN_STATUS_TEXT = "Unknown CAN error %d";
