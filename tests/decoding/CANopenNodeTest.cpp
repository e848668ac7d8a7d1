// Emergency texts and object names of a node.
#include <gtest/gtest.h>

#include "decoding/canopen/CANopenNode.h"
#include "decoding/canopen/ObjectDictionary.h"

namespace {

// Fixes the table at 193 rows from 0x1000 to 0xFF00. The loop demands strictly rising codes, which
// also rules out any code appearing twice.
TEST(EmergencyTable, Has193RowsInAscendingOrder) {
    ASSERT_EQ(emergencyTableSize, 193u);
    EXPECT_EQ(emergencyTable[0].code, 0x1000);
    EXPECT_EQ(emergencyTable[192].code, 0xFF00);
    for (uint32_t i = 1; i < emergencyTableSize; ++i)
        EXPECT_LT(emergencyTable[i - 1].code, emergencyTable[i].code) << i;
}

// A node starts out sharing the global emergency table. The cases trace the lookup order. An exact
// row wins first. Next comes the row of code & 0xFFF0, so 0x1001 finds 0x1000. Last, code & 0xFF00
// only names a category, so 0x2160 gives "Unknown code of type Current, device input side". Code
// 0x0010 masks to 0x0000, which has no row, so it is "Unknown emergency code". Code 0 reads by the
// register: 0x00 is "Error cleared" and 0x80 is "No error".
TEST(CANopenNode, EmergencyText) {
    CANopenNode node(1);
    EXPECT_EQ(node.emergencyTable, emergencyTable);
    EXPECT_EQ(node.emergencyCount, 193u);
    const struct {
        uint16_t code;
        uint8_t reg;
        const char* text;
    } cases[] = {
        {0x0000, 0x00, "Error cleared"},
        {0x0000, 0x80, "No error"},
        {0x1000, 0x00, "Generic Error"},
        {0x1001, 0x00, "Generic Error"},  // via code & 0xFFF0
        {0x1010, 0x00, "Unknown code of type Generic Error"},
        {0x2131, 0x00, "Short circuit phase"},
        {0x2134, 0x00, "Short circuit"},
        {0x2160, 0x00, "Unknown code of type Current, device input side"},
        {0x2342, 0x00, "Earth leakage phase V-W"},
        {0x2345, 0x00, "Short circuit"},
        {0x3212, 0x00, "Over voltage No. 2"},
        {0x5111, 0x00, "U1 = supply +/- 15V"},
        {0x5451, 0x00, "S1 = l1"},
        {0x6305, 0x00, "Data Set"},
        {0x630F, 0x00, "Date record No.15"},
        {0x7122, 0x00, "Motor error or commutation malfunc."},
        {0x8140, 0x00, "recovered from bus off"},
        {0x8A00, 0x00, "Control"},
        {0x8A15, 0x00, "Unknown code of type Control"},
        {0x9001, 0x00, "External Error"},
        {0xF004, 0x00, "Control"},
        {0xFF00, 0x00, "Device specific"},
        {0xFFFF, 0x00, "Unknown code of type Device specific"},
        {0xA123, 0x00, "Unknown emergency code"},
        {0x0010, 0x00, "Unknown emergency code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(node.emergencyText(c.code, c.reg), c.text) << std::hex << c.code;
}

// An index missing from the dictionary is named "object 0x4321". A later lookup finds an entry
// under that name, so asking for the name adds the entry to the shared dictionary.
TEST(CANopenNode, NamesObjectsFromTheDictionary) {
    CANopenNode node(7);
    EXPECT_EQ(node.dictionary, &objectDictionary());
    EXPECT_EQ(node.objectName(0x1018, 1), "Vendor ID");
    EXPECT_EQ(node.objectName(0x4321, 0), "object 0x4321");
    EXPECT_EQ(objectDictionary().lookup(0x4321, 0)->name, "object 0x4321");  // the entry stays
}

// getObject hands back the same pointer for a repeated index and subindex, and a new one for
// another subindex. The new subindex gets a dictionary entry named from both numbers.
TEST(CANopenNode, KeepsOneObjectPerIndexAndSubindex) {
    CANopenNode node(9);
    NodeObject* a = node.getObject(0x6041, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->node, &node);
    EXPECT_EQ(a->info, objectDictionary().lookup(0x6041, 0));
    EXPECT_EQ(a->info->name, "Status word");
    EXPECT_EQ(node.getObject(0x6041, 0), a);
    EXPECT_NE(node.getObject(0x6041, 1), a);
    EXPECT_EQ(node.getObject(0x6041, 1)->info->name, "object 0x6041.0x01");
}

}  // namespace
