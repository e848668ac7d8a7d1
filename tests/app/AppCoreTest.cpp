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

#include "tests/support/CaptureDoubles.h"

namespace {

// The core goes with readers still adding: they must be gone before the
// store is (the sanitizer builds see a store used after it was freed).
TEST(AppCore, ReadersStopBeforeTheStoreGoes) {
    class Endless : public FrameProducer {
    public:
        bool getFrame(CanFrame& f) override {
            ++f.timestamp;
            return true;
        }
    };
    RecordingEvents events;
    for (int round = 0; round < 20; ++round) {
        AppCore core;
        core.createStore(std::make_unique<MessageStore>(1000));
        core.connectCapture(&events, nullptr);
        core.setDecoder(1);
        for (int i = 0; i < 3; ++i) core.readManager().addProducer(std::make_unique<Endless>());
        while (core.store()->lastIndex() < 100) std::this_thread::yield();
    }
}

}  // namespace
