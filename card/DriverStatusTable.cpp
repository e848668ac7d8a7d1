/*
 * Looks driver statuses up in a fixed table by linear scan; several statuses share one error code,
 * so the code alone does not show which status produced it.
 */
#include "card/DriverStatus.h"

namespace {
const DriverStatusEntry kStatusTable[] = {
    {1, 1, "CAN driver reported a bad command code"},
    {2, 1, "CAN driver reported a bad parameter"},
    {3, 2, "Attempt to reopen an open CAN port"},
    {4, 3, "Attempt to access a closed CAN port"},
    {5, 7, "CAN card busy error"},
    {6, 10, "Internal error reported by driver"},
    {7, 8, "CAN driver timeout"},
    {8, 10, "Received signal from driver"},
};
}  // namespace

// Status 0 and any value above 8 find no entry and give null.
const DriverStatusEntry* findDriverStatus(uint32_t status) {
    for (const DriverStatusEntry& entry : kStatusTable)
        if (entry.status == status) return &entry;
    return nullptr;
}
