#include "card/CanIntf.h"

namespace {
// Bit/s of each bit-rate index; the driver's rate code is the index plus 1.
// clang-format off
const int kBitRates[] = {
    1000000,
    800000,
    500000,
    250000,
    125000,
    100000,
    50000,
    20000,
};
// clang-format on
}  // namespace

int CanIntf::bitRateCount() {
    return static_cast<int>(sizeof kBitRates / sizeof kBitRates[0]);
}

int CanIntf::getBitRate(int index) {
    if (index < 0 || index >= bitRateCount()) return 0;
    return kBitRates[index];
}
