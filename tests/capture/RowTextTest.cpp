/*
 * Checks the text of two capture row columns. timeColumnText shows a frame's stamp in seconds with
 * six decimals, left-aligned and padded to eleven characters. In absolute mode the stamp is taken
 * modulo 2^32 from the base. In delta mode it is the signed difference from the previous frame, or
 * zero when there is none. idColumnText shows all 32 identifier bits as eight hex digits.
 */
#include <gtest/gtest.h>

#include "capture/CanFrame.h"
#include "capture/RowText.h"

namespace {

// Only the timestamp is set, so each case differs from the other frames in nothing but its stamp.
CanFrame stamped(uint32_t timestamp) {
    CanFrame f;
    f.timestamp = timestamp;
    return f;
}

TEST(RowText, TimeColumnAbsoluteAndDelta) {
    // Worked example for the wrap: with stamp 5 and previous 4294967295, 5 - 4294967295 modulo
    // 2^32 is 6, which read as signed is 6 microseconds, so the text is 0.000006.
    const struct {
        uint32_t stamp;
        bool hasPrevious;
        uint32_t previous;
        bool delta;
        uint32_t base;
        const char* text;
    } cases[] = {
        {2500000, false, 0, false, 1000000, "1.500000   "},
        {1000000, false, 0, false, 1000000, "0.000000   "},
        {999999, false, 0, false, 1000000, "4294.967295"},  // before the base: modulo 2^32
        {4294967295u, false, 0, false, 0, "4294.967295"},
        {1, false, 0, false, 0, "0.000001   "},
        {1000, true, 3000, true, 0, "-0.002000  "},
        {3000, true, 1000, true, 0, "0.002000   "},
        {3000, false, 0, true, 0, "0.000000   "},        // no predecessor stored
        {5, true, 4294967295u, true, 0, "0.000006   "},  // signed difference across the wrap
        {0x80000000u, true, 0, true, 0, "-2147.483648"},
    };
    for (const auto& c : cases) {
        const CanFrame previous = stamped(c.previous);
        // The stamp is streamed so that a failing case can be told apart from the others.
        EXPECT_EQ(
            timeColumnText(stamped(c.stamp), c.hasPrevious ? &previous : nullptr, c.delta, c.base),
            c.text)
            << c.stamp;
    }
}

TEST(RowText, IdentifierColumnShowsTheWholeWord) {
    const struct {
        uint32_t id;
        const char* text;
    } cases[] = {{0x181, "0x00000181"},
                 {0x2000abcd, "0x2000abcd"},
                 {0xffffffff, "0xffffffff"},
                 {0, "0x00000000"}};
    for (const auto& c : cases) {
        CanFrame f;
        f.id = c.id;
        EXPECT_EQ(idColumnText(f), c.text);
    }
}

}  // namespace
