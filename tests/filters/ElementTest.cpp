// One element's test of the identifier word, and how the mask and value
// texts of an element are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/ElementMask.h"
#include "filters/ElementNumber.h"

namespace {

TEST(ElementMask, TestsTheWholeIdentifierWordIncludingTheExtendedMark) {
    struct Row {
        uint32_t mask, value, id;
        bool passes;
    };
    const std::vector<Row> rows = {
        {0x7FF, 0x123, 0x123, true},
        {0x7FF, 0x123, 0x20000123, true},  // extended, same low 11 bits
        {0x7FF, 0x123, 0x2ABCD123, true},
        {0x7FF, 0x123, 0x20000523, false},
        {0x7FF, 0x123, 0x124, false},
        {0x200007FF, 0x123, 0x123, true},  // bit 29 in the mask, clear in the value
        {0x200007FF, 0x123, 0x20000123, false},
        {0x200007FF, 0x20000123, 0x20000123, true},
        {0, 0, 0x1FFFFFFF, true},      // no bits of interest: everything
        {0x7FF, 0x800, 0x800, false},  // a value outside the mask never matches
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true},
    };
    for (const Row& r : rows) {
        CanFrame frame;
        frame.id = r.id;
        EXPECT_EQ((ElementMask{r.mask, r.value}.match(frame)), r.passes)
            << std::hex << "mask " << r.mask << " value " << r.value << " id " << r.id;
    }
    EXPECT_EQ(ElementMask().mask, 0x7FFu);
    EXPECT_EQ(ElementMask().value, 0u);
}

TEST(ElementNumber, ReadsAsStrtolBaseZeroWithin32Bits) {
    struct Row {
        std::string text;
        bool valid;
        uint32_t value;
    };
    const std::vector<Row> rows = {
        {"0x7ff", true, 0x7FF},
        {"0X7FF", true, 0x7FF},
        {"2047", true, 0x7FF},
        {" 0x7ff", true, 0x7FF},
        {"\t\n\v\f\r 12", true, 12},
        {"0777", true, 0x1FF},
        {"0", true, 0},
        {"00", true, 0},
        {"+5", true, 5},
        {"-1", true, 0xFFFFFFFF},
        {"-0x10", true, 0xFFFFFFF0},
        {"0x7fffffff", true, 0x7FFFFFFF},
        {"2147483647", true, 0x7FFFFFFF},
        {"-2147483648", true, 0x80000000},
        {"0x0000000000000001", true, 1},  // leading zeros do not count against the range
        {"7ff", false, 0},
        {"0x7ff ", false, 0},  // trailing blank
        {"0x80000000", false, 0},
        {"0xFFFFFFFF", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"0x", false, 0},  // the 0 is read, the x is left over
        {"0xg", false, 0},
        {"08", false, 0},  // 8 is no octal digit
        {"- 5", false, 0},
        {"+-5", false, 0},
        {"1e3", false, 0},
        {"\xef\xbc\x91", false, 0},  // a full-width digit is not a digit
    };
    for (const Row& r : rows) {
        uint32_t out = 0xDEADBEEF;
        EXPECT_EQ(parseElementNumber(wxString::FromUTF8(r.text), &out), r.valid)
            << "'" << r.text << "'";
        EXPECT_EQ(out, r.valid ? r.value : 0xDEADBEEF) << "'" << r.text << "'";
        EXPECT_EQ(parseElementNumber(wxString::FromUTF8(r.text), nullptr), r.valid);
    }
}

}  // namespace
