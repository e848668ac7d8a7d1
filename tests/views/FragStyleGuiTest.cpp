/*
 * Checks that fragStyle maps style numbers to text colours on a white background and gives back
 * one lasting object per style.
 */
#include <gtest/gtest.h>

#include "views/FragStyle.h"

namespace {

// Styles 0 to 3 give black, blue, orange and red. Any other number, negative or too large, falls
// back to red.
TEST(FragStyle, FourColoursOnWhiteAndOutOfRangeIsRed) {
    const struct {
        int style;
        unsigned char r, g, b;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 255}, {2, 213, 110, 57}, {3, 255, 0, 0}, {-1, 255, 0, 0},
                 {7, 255, 0, 0}};
    for (const auto& c : cases) {
        const FragStyle& s = fragStyle(c.style);
        EXPECT_EQ(s.text, wxColour(c.r, c.g, c.b)) << c.style;
        EXPECT_EQ(s.background, wxColour(255, 255, 255)) << c.style;
    }
    // Equal addresses show that the same object is returned on every call.
    EXPECT_EQ(&fragStyle(2), &fragStyle(2));  // built once, kept
}

}  // namespace
