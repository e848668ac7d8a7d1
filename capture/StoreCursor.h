#pragma once

#include <cstddef>
#include <cstdint>

class MessageStore;
struct CanFrame;

// Walks the frames that reach a store, each exactly once, across clears:
// after a clear it goes on with the first frame stored after it. Frames
// overwritten before it reaches them are skipped. Used by one thread.
class StoreCursor {
public:
    // Starts before the oldest frame stored now.
    explicit StoreCursor(MessageStore& store);

    // The frames stored now are the ones that take() goes up to.
    void markEnd();
    // Copies up to max frames that follow the last one taken, up to the
    // mark, into out; 0 when the mark is reached. Holds the store lock only
    // while it copies.
    size_t take(CanFrame* out, size_t max);

private:
    void followClear();  // caller holds the store lock

    MessageStore& store_;
    uint32_t clears_;
    int32_t lastTaken_;
    int32_t end_;
};
