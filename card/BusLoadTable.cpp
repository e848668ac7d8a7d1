#include "card/BusLoadTable.h"

#include <atomic>

namespace {
constexpr int kEntries = 256;
// Each entry is written by one capture thread and read by others; an atomic
// entry makes a read see the old or the new value, never a torn one.
std::atomic<double> gLoadTable[kEntries];
static_assert(std::atomic<double>::is_always_lock_free, "bus-load entries must not lock");
}  // namespace

void setBusLoadEntry(int portIndex, double percent) {
    if (portIndex >= 0 && portIndex < kEntries)
        gLoadTable[portIndex].store(percent, std::memory_order_relaxed);
}

double busLoadEntry(int portIndex) {
    if (portIndex < 0 || portIndex >= kEntries) return 0.0;
    return gLoadTable[portIndex].load(std::memory_order_relaxed);
}
