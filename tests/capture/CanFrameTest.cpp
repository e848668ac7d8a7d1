/*
 * Checks that a default CanFrame is zeroed with no links, that the frame type and length are
 * packed into the flags word beside flag bits that were already set, and that copying or assigning
 * a frame gives the copy its own clone of the attachment instead of sharing the pointer.
 * CountedAttachment keeps a static count of live instances, so the tests can see each clone made
 * and each one freed when a frame is overwritten or goes out of scope.
 */
#include <gtest/gtest.h>

#include "capture/CanFrame.h"

namespace {

// Bumps the static count in its constructor and drops it in its destructor; clone() goes through
// the constructor, so each copied frame adds one to the count.
struct CountedAttachment : FrameAttachment {
    static int alive;
    int value;
    explicit CountedAttachment(int v) : value(v) { ++alive; }
    ~CountedAttachment() override { --alive; }
    FrameAttachment* clone() const override { return new CountedAttachment(value); }
};
int CountedAttachment::alive = 0;

TEST(CanFrame, StartsZeroedWithoutLinks) {
    CanFrame f;
    EXPECT_EQ(f.flags, 0u);
    EXPECT_EQ(f.port, 0);
    EXPECT_EQ(f.id, 0u);
    EXPECT_EQ(f.timestamp, 0u);
    for (uint8_t b : f.data) EXPECT_EQ(b, 0);
    EXPECT_EQ(f.links, 0u);
    EXPECT_EQ(f.prev, -1);
    EXPECT_EQ(f.next, -1);
    EXPECT_EQ(f.reserved, 0);
    EXPECT_EQ(f.attachment, nullptr);
}

TEST(CanFrame, TypeAndLengthFieldsShareTheFlagWord) {
    CanFrame f;
    f.flags = FLAG_ERROR;
    f.setType(FRAME_REMOTE);
    f.setLength(8);
    EXPECT_EQ(f.flags, FLAG_ERROR | 0x80u | 1u);
    EXPECT_EQ(f.type(), 1u);
    EXPECT_EQ(f.length(), 8u);
}

TEST(CanFrame, CopiesOwnTheirOwnAttachment) {
    {
        // Scoped so that the destructors of a, b and c run before the final check that nothing is
        // left alive.
        CanFrame a;
        a.attachment = new CountedAttachment(5);
        CanFrame b(a);
        CanFrame c;
        c = b;
        CanFrame& alias = c;
        c = alias;  // self-assignment keeps it
        ASSERT_NE(b.attachment, a.attachment);
        ASSERT_NE(c.attachment, b.attachment);
        EXPECT_EQ(static_cast<CountedAttachment*>(c.attachment)->value, 5);
        // Three live instances: a's own, b's clone and c's clone. Self-assignment neither cloned
        // nor freed one.
        EXPECT_EQ(CountedAttachment::alive, 3);
        c = CanFrame();
        EXPECT_EQ(c.attachment, nullptr);
        // Assigning a default frame frees c's clone and leaves c with no attachment, so only a's
        // and b's remain.
        EXPECT_EQ(CountedAttachment::alive, 2);
    }
    EXPECT_EQ(CountedAttachment::alive, 0);
}

}  // namespace
