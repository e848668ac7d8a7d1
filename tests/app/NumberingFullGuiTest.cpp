// A capture that reaches the last message index, through the main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/FrameTracker.h"
#include "tests/capture/MessageStoreTestAccess.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/FrameFixture.h"
#include "views/MessageList.h"
#include "views/MsgListData.h"

namespace {

// Stands between the store and its decoder and, at each clear while armed,
// numbers on as if nearly every index had been given since: only `left`
// frames of the next capture fit.
class NearTheLastIndexAtClear : public FrameTracker {
public:
    NearTheLastIndexAtClear(MessageStore& store, FrameTracker* next, int32_t left)
        : store_(store), next_(next), left_(left) {
        store_.setTracker(this);
    }
    ~NearTheLastIndexAtClear() override { store_.setTracker(next_); }
    NearTheLastIndexAtClear(const NearTheLastIndexAtClear&) = delete;
    NearTheLastIndexAtClear& operator=(const NearTheLastIndexAtClear&) = delete;

    void track(int32_t index, CanFrame* frame) override {
        if (next_) next_->track(index, frame);
    }
    void storeCleared() override {
        if (next_) next_->storeCleared();
        if (armed) MessageStoreTestAccess::leaveIndexes(store_, left_);
    }
    bool armed = true;

private:
    MessageStore& store_;
    FrameTracker* next_;
    int32_t left_;
};

std::string firstLines(const std::string& text, int n) {
    size_t end = 0;
    for (int i = 0; i < n && end != std::string::npos; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// The log read stops at the last index, with a card port without traffic
// beside it: the capture is reported once and ends, the window is idle,
// and the save that followed it holds every stored frame. After a Clear the
// next capture is numbered from 0 again.
TEST(NumberingFull, TheCaptureIsReportedAndEndsAndALiveSaveKeepsEveryStoredFrame) {
    TempDir dir;
    const std::string input = dir.file("in.log");
    writeLogFile(input, 100);
    FrameFixture fx;
    MessageStore& store = *fx.core.store();
    NearTheLastIndexAtClear nearTheEnd(store, fx.core.parser(), 29);
    fx.nextPath = input;
    fx.command(wxID_OPEN);
    fx.core.readManager().addProducer(std::make_unique<IdleProducer>());
    fx.nextPath = dir.file("saved.log");
    fx.command(wxID_SAVE);  // the run goes on: the writer follows it
    ASSERT_TRUE(fx.frame->hasLogWriter());

    ASSERT_TRUE(fx.waitUntilIdle());
    const std::string report =
        "Error reading log file: " + input +
        ": No more messages can be numbered until the displayed messages are cleared";
    EXPECT_EQ(fx.events.errors(), std::vector<std::string>{report});
    EXPECT_EQ(fx.core.readManager().readerCount(), 0);
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_EQ(store.getRange(&first, &last), 29);
    EXPECT_EQ(last, MessageStore::kMaxIndex);
    EXPECT_EQ(readWholeFile(dir.file("saved.log")), firstLines(readWholeFile(input), 29));
    MsgListData* data = fx.frame->messageList()->data();
    EXPECT_EQ(data->top(), MessageStore::kMaxIndex - data->rowsPerPage() + 1);

    nearTheEnd.armed = false;
    fx.command(ID_CLEAR);
    fx.nextPath = input;
    fx.command(wxID_OPEN);
    ASSERT_TRUE(fx.waitUntilIdle());
    EXPECT_EQ(store.getRange(&first, &last), 100);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(fx.events.errors().size(), 1u);
}

}  // namespace
