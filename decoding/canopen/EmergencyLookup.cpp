#include <algorithm>

#include "decoding/canopen/EmergencyTable.h"

const char* findEmergencyCode(const EmergencyCode* table, uint32_t count, uint16_t code) {
    // The table is sorted by code: the lower bound is the first row in table
    // order that has the code.
    const EmergencyCode* end = table + count;
    const EmergencyCode* row = std::lower_bound(
        table, end, code, [](const EmergencyCode& r, uint16_t c) { return r.code < c; });
    if (row == end || row->code != code) return nullptr;
    return row->text ? row->text : "";
}
