#include <gtest/gtest.h>

#include <string>

#include "decoding/FormatText.h"

// Where the formatted text lands matters: the short texts fit a buffer on
// the stack, longer ones take a second pass and must come out whole.
TEST(FormatText, TextsOfEveryLengthComeOutWhole) {
    EXPECT_EQ(formatText("%s", ""), wxString());
    EXPECT_EQ(formatText("Node %d - 0x%04x (%s)", 5, 0x1a2b, "x1x0"), "Node 5 - 0x1a2b (x1x0)");
    for (size_t length : {254u, 255u, 256u, 257u, 5000u}) {
        const std::string text(length, 'a');
        const wxString made = formatText("%s!", text.c_str());
        ASSERT_EQ(made.length(), length + 1) << length;
        EXPECT_EQ(made, wxString(text + "!")) << length;
    }
}

TEST(FormatText, EachByteBecomesTheCharacterOfItsValue) {
    const wxString made = formatText("%s", "\x7f\x80\xe9\xff");
    ASSERT_EQ(made.length(), 4u);
    EXPECT_EQ(made[0], wxUniChar(0x7F));
    EXPECT_EQ(made[1], wxUniChar(0x80));
    EXPECT_EQ(made[2], wxUniChar(0xE9));
    EXPECT_EQ(made[3], wxUniChar(0xFF));
}
