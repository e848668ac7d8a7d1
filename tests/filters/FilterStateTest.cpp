// What readers get from the filter in force: nothing when none is set, and a
// snapshot that keeps answering for the state it was taken in.
#include <gtest/gtest.h>

#include "filters/FilterParser.h"
#include "filters/FilterSetup.h"
#include "filters/FilterState.h"

namespace {

CanFrame frameWithId(uint32_t id) {
    CanFrame f;
    f.id = id;
    return f;
}

ElementTable exactIds(std::initializer_list<uint32_t> ids) {
    ElementTable table;
    for (uint32_t id : ids) table.append(ElementMask{0x7FF, id});
    return table;
}

TEST(FilterState, NoTreeMeansNoFilterAndAnEmptyExpressionPassesAll) {
    FilterState state;
    EXPECT_EQ(state.activeFilter(), nullptr);
    state.setElements(exactIds({0x100}));
    EXPECT_EQ(state.activeFilter(), nullptr);  // elements alone filter nothing

    state.setTree(FilterParser(state.elements()).parseFilter("   "));
    const auto filter = state.activeFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->match(frameWithId(0x555)));

    state.setTree(nullptr);
    EXPECT_EQ(state.activeFilter(), nullptr);
}

TEST(FilterState, ASnapshotKeepsItsTreeAndElementsAcrossChanges) {
    FilterState state;
    state.setElements(exactIds({0x100, 0x200, 0x300}));
    state.setTree(FilterParser(state.elements()).parseFilter("B"));
    const auto before = state.activeFilter();

    // Deleting A moves C into position B for evaluations from now on.
    ElementTable fewer = state.elements();
    fewer.remove(0);
    state.setElements(fewer);
    const auto afterDelete = state.activeFilter();
    EXPECT_TRUE(afterDelete->match(frameWithId(0x300)));
    EXPECT_FALSE(afterDelete->match(frameWithId(0x200)));
    // ...while the snapshot taken before still answers with the old list.
    EXPECT_TRUE(before->match(frameWithId(0x200)));
    EXPECT_FALSE(before->match(frameWithId(0x300)));

    // Deleting one more leaves no element B: every frame is dropped.
    fewer.remove(0);
    state.setElements(fewer);
    EXPECT_FALSE(state.activeFilter()->match(frameWithId(0x300)));
    EXPECT_FALSE(state.activeFilter()->match(frameWithId(0x200)));

    // A new tree replaces the old one; the older snapshots still hold theirs.
    state.setTree(FilterParser(state.elements()).parseFilter("!A"));
    EXPECT_FALSE(state.activeFilter()->match(frameWithId(0x300)));
    EXPECT_TRUE(state.activeFilter()->match(frameWithId(0x200)));
    EXPECT_TRUE(afterDelete->match(frameWithId(0x300)));
    EXPECT_TRUE(before->match(frameWithId(0x200)));
}

}  // namespace

namespace {

// Elements and an expression given as text, as the decode test tool takes them.
TEST(FilterSetup, BuildsTheFilterFromTextOrSaysWhatIsWrong) {
    FilterSetup setup;
    wxString error;
    EXPECT_TRUE(setup.addElement("0x7ff:0x100", &error));
    EXPECT_TRUE(setup.addElement(" 2047:-1", &error));  // read as the element dialog reads
    for (const char* bad : {"0x7ff", "0x7ff:", ":0x100", "7ff:0x100", "0x7ff:0x80000000",
                            "0x7ff :0x100", "0x7ff:0x100:1"}) {
        error.clear();
        EXPECT_FALSE(setup.addElement(bad, &error)) << bad;
        EXPECT_EQ(error, "Invalid numeric value") << bad;
    }
    EXPECT_EQ(setup.source().activeFilter(), nullptr);  // no expression yet: no filter

    EXPECT_TRUE(setup.setExpression("a|B", &error));
    CanFrame f;
    f.id = 0x100;
    EXPECT_TRUE(setup.source().activeFilter()->match(f));
    f.id = 0x101;
    EXPECT_FALSE(setup.source().activeFilter()->match(f));

    // The refused elements were not added: C does not exist.
    EXPECT_FALSE(setup.setExpression("C", &error));
    EXPECT_EQ(error, "Undefined filter element (C) in string");
    EXPECT_EQ(setup.source().activeFilter(), nullptr);

    for (int i = 2; i < 20; ++i) EXPECT_TRUE(setup.addElement("0:0", &error));
    EXPECT_FALSE(setup.addElement("0:0", &error));
    EXPECT_EQ(error, "Already at maximum number of filter expressions supported");
    EXPECT_FALSE(setup.setExpression("T&!U", &error));
    EXPECT_EQ(error, "Undefined filter element (U) in string");
}

}  // namespace
