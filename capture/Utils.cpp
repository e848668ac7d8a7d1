/*
 * Small helpers: current time in microseconds since 1601, a per-bit text of a masked byte, and
 * rounding a double to int with saturation.
 */
#include "capture/Utils.h"

#include <chrono>
#include <cmath>

namespace {
// Seconds from 1 January 1601 to 1 January 1970.
constexpr uint64_t kEpochDifferenceMicros = 11644473600ULL * 1000000ULL;
}  // namespace

uint64_t nowMicroseconds() {
    using namespace std::chrono;
    auto sinceUnix = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // The Unix epoch itself gives 11644473600000000.
    return kEpochDifferenceMicros + static_cast<uint64_t>(sinceUnix);
}

const char* bitMaskText(uint8_t value, uint8_t mask) {
    // One buffer per thread: decoders on different threads never share it.
    thread_local char text[9];
    for (int i = 0; i < 8; ++i) {
        const int bit = 7 - i;
        if (mask & (1u << bit))
            text[i] = (value & (1u << bit)) ? '1' : '0';
        else
            text[i] = 'x';
    }
    text[8] = '\0';
    return text;
}

int roundToInt(double x) {
    // 2.5 becomes 3.0 and truncates to 3; -2.5 becomes -3.0 and truncates to -3.
    const double y = x >= 0.0 ? x + 0.5 : x - 0.5;
    if (y >= 2147483647.0) return 2147483647;
    // NaN fails every comparison, so it is caught here explicitly.
    if (y <= -2147483648.0 || std::isnan(y)) return -2147483647 - 1;
    return static_cast<int>(y);
}
