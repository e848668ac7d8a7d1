// The built-in object table and the dictionary built from it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "decoding/canopen/ObjectDictionary.h"

namespace {

// The three areas' rows add up to 199 + 145 + 208 = 552, the whole table, so every row lies in
// exactly one area. Their head counts, 36 + 9 + 5 = 50, explain the dictionary size in the tests
// below.
TEST(ObjectTable, HoldsTheRowsOfEachArea) {
    ASSERT_EQ(objectTableSize, 552u);
    struct Area {
        Area(uint16_t low, uint16_t high) : low(low), high(high) {}
        uint16_t low, high;
        size_t rows = 0, heads = 0;
        std::set<uint16_t> indexes;
    } areas[] = {{0x1000, 0x1A07}, {0x6040, 0x67FF}, {0x2000, 0x2600}};
    for (uint32_t i = 0; i < objectTableSize; ++i) {
        const ObjectInfoRow& row = objectTable[i];
        // The index sits in the upper 16 bits of the key, and bits 8 to 15 are zero in every row.
        EXPECT_EQ(row.key & 0xFF00, 0u) << i;
        EXPECT_EQ(row.secondType, -1) << i;
        EXPECT_EQ(row.format, 'x') << i;
        const uint16_t index = row.key >> 16;
        for (Area& a : areas)
            if (index >= a.low && index <= a.high) {
                ++a.rows;
                a.indexes.insert(index);
                // A dataType of -1 marks a head row. Since it shares its key with the next row,
                // only one of the pair can survive in the dictionary.
                if (row.dataType == -1) {
                    ++a.heads;
                    // A head row is followed by the record's subindex 0.
                    ASSERT_LT(i + 1, objectTableSize);
                    EXPECT_EQ(objectTable[i + 1].key, row.key) << i;
                }
            }
    }
    EXPECT_EQ(areas[0].rows, 199u);
    EXPECT_EQ(areas[0].indexes.size(), 50u);
    EXPECT_EQ(areas[0].heads, 36u);
    EXPECT_EQ(areas[1].rows, 145u);
    EXPECT_EQ(areas[1].indexes.size(), 58u);
    EXPECT_EQ(areas[1].heads, 9u);
    EXPECT_EQ(areas[2].rows, 208u);
    EXPECT_EQ(areas[2].indexes.size(), 138u);
    EXPECT_EQ(areas[2].heads, 5u);
}

TEST(ObjectDictionary, BuildingLetSubindexZeroReplaceTheRecordHead) {
    // The 552 rows collapse to 552 - 50 = 502 entries, because the row after each head replaces
    // it. Subindex 0 cases such as 0x1018.0 "Number of entries", type 5, show the replacing row's
    // name and type.
    ObjectDictionary dictionary(objectTableSize, objectTable);
    EXPECT_EQ(dictionary.size(), 502u);
    const struct {
        uint16_t index;
        uint8_t subindex;
        int dataType;
        const char* name;
    } cases[] = {
        {0x1000, 0, 7, "Device Type"},
        {0x1018, 1, 7, "Vendor ID"},
        {0x1018, 0, 5, "Number of entries"},
        {0x1003, 0, 5, "Number of errors in error history"},
        {0x1003, 7, 7, "Standard error field"},
        {0x1010, 0, 5, "Largest Sub-index supported"},
        {0x1600, 2, 7, "PDOmapping information"},
        {0x1601, 2, 7, "PDO mapping information"},
        {0x1A07, 0, 5, "Number of mapped objects"},
        {0x1A07, 4, 7, "PDO mapping information"},
        {0x1407, 2, 5, "Transmission type"},
        {0x6063, 0, 4, "Position actual value"},
        {0x6064, 0, 4, "Position actual value"},
        {0x6067, 0, 7, "Positionwindow"},
        {0x6060, 0, 2, "Modes of operation"},
        {0x6410, 34, 6, "Resolver cycles / rev"},
        {0x6510, 24, 6, "Amplifier version number"},
        {0x67FF, 0, 7, "Device Type"},
        {0x2010, 0, 27, "PVT Buffer data"},
        {0x2105, 0, 3, "Velocitywindow time"},
        {0x2106, 0, 10, "Velocity loop output filter"},
        {0x2193, 4, 25, "Output pin configuration"},
        {0x21A0, 0, 9, "Amplifier name string"},
        {0x2500, 0, 5, "Number of trace channels"},
        {0x2600, 0, 5, "Number of indexer registers"},
        {0x2600, 31, 7, "Indexer register value"},
    };
    // Each lookup finds an existing entry, whose fields come straight from its table row.
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("0x%04x.%d", c.index, c.subindex).ToStdString());
        const ObjectInfo* info = dictionary.lookup(c.index, c.subindex);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->dataType, c.dataType);
        EXPECT_EQ(info->key, objectKey(c.index, c.subindex));
        EXPECT_EQ(info->secondType, -1);
        EXPECT_EQ(info->format, 'x');
    }
    EXPECT_EQ(dictionary.size(), 502u);  // known objects insert nothing
}

// A lookup that finds nothing inserts a default entry with dataType -1. Its name is in lower-case
// hex: "object 0x1234" for subindex 0, "object 0x1234.0x05" otherwise. 0x2600.32 is missing even
// though 0x2600.31 exists.
TEST(ObjectDictionary, MissingObjectsGetOneDefaultEntryEach) {
    ObjectDictionary dictionary(objectTableSize, objectTable);
    const struct {
        uint16_t index;
        uint8_t subindex;
        const char* name;
    } cases[] = {
        {0x1234, 0, "object 0x1234"},         {0x1234, 5, "object 0x1234.0x05"},
        {0x2600, 32, "object 0x2600.0x20"},   {0x1A08, 0, "object 0x1a08"},
        {0xFFFF, 0xFF, "object 0xffff.0xff"}, {0x0000, 0, "object 0x0000"},
    };
    // Each new pair adds one entry. A second lookup of the same pair must return the same pointer
    // without growing the dictionary.
    size_t expected = 502;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectInfo* info = dictionary.lookup(c.index, c.subindex);
        EXPECT_EQ(dictionary.size(), ++expected);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->dataType, -1);
        EXPECT_EQ(info->secondType, -1);
        EXPECT_EQ(info->format, 'x');
        EXPECT_EQ(info->key, objectKey(c.index, c.subindex));
        EXPECT_EQ(dictionary.lookup(c.index, c.subindex), info);
        EXPECT_EQ(dictionary.size(), expected);
    }
}

// Rows are applied in order, so a duplicate key overwrites the earlier entry instead of adding
// one: three rows give two entries.
TEST(ObjectDictionary, ALaterRowReplacesAnEarlierOne) {
    const ObjectInfoRow rows[] = {
        {objectKey(0x2000, 0), 7, -1, 'x', "first"},
        {objectKey(0x2000, 1), 5, -1, 'x', "other"},
        {objectKey(0x2000, 0), 6, -1, 'x', "second"},
    };
    ObjectDictionary dictionary(3, rows);
    EXPECT_EQ(dictionary.size(), 2u);
    EXPECT_EQ(dictionary.lookup(0x2000, 0)->name, "second");
    EXPECT_EQ(dictionary.lookup(0x2000, 0)->dataType, 6);
}

// objectDictionary() returns one instance per process, and entries added by any earlier lookup
// stay in it, so the size is checked against the count just before.
TEST(ObjectDictionary, TheProcessWideDictionaryIsBuiltFromTheTable) {
    ObjectDictionary& dictionary = objectDictionary();
    EXPECT_EQ(&dictionary, &objectDictionary());
    EXPECT_EQ(dictionary.lookup(0x1017, 0)->name, "Producer heartbeat time");
    const size_t before = dictionary.size();
    const ObjectInfo* added = dictionary.lookup(0x5FFF, 0x7E);
    EXPECT_EQ(added->name, "object 0x5fff.0x7e");
    EXPECT_EQ(dictionary.size(), before + 1);
}

}  // namespace
