#include <gtest/gtest.h>

#include "app/core/AppCore.h"

namespace {

TEST(AppCore, SetDecoderKeepsTheStoreOnlyForTheSameMode) {
    AppCore core;
    core.createStore(std::make_unique<MessageStore>(16));
    core.setDecoder(2);
    EXPECT_EQ(core.mode(), 2);
    ASSERT_NE(core.parser(), nullptr);
    core.store()->add(CanFrame());
    core.setDecoder(2);
    EXPECT_EQ(core.store()->lastIndex(), 0);  // same mode: nothing happens

    core.setDecoder(1);
    EXPECT_EQ(core.mode(), 1);
    EXPECT_EQ(core.store()->lastIndex(), -1);  // a change empties the store
}

TEST(AppCore, UnknownModesSelectPlainDecoding) {
    for (int mode : {0, 5, -1}) {
        AppCore core;
        core.createStore(std::make_unique<MessageStore>(16));
        core.setDecoder(3);
        core.setDecoder(mode);
        EXPECT_EQ(core.mode(), 1) << mode;
        EXPECT_NE(core.parser(), nullptr);
    }
}

}  // namespace
