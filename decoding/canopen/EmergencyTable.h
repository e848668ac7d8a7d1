#pragma once

#include <cstdint>

// One row of the emergency code table.
struct EmergencyCode {
    uint16_t code;
    const char* text;
};

// 193 rows in ascending code order.
extern const EmergencyCode emergencyTable[];
extern const uint32_t emergencyTableSize;

// The text of the first row (in table order) whose code equals code among
// the count rows from table on; null when no row has it.
const char* findEmergencyCode(const EmergencyCode* table, uint32_t count, uint16_t code);
