// What readers get from the filter in force: nothing when none is set, and a
// snapshot that keeps answering for the state it was taken in.
#include <gtest/gtest.h>

#include "filters/FilterParser.h"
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
