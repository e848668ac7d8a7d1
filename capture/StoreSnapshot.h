#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "capture/CanFrame.h"

class MessageStore;

// The frames that a store holds at one moment, read in order by one thread
// however the store changes afterwards: a clear leaves them in the ring, and
// a frame that new ones would overwrite before it is read is kept aside by
// the store as it leaves the ring. No copy of the whole store is made, so
// the store lock is only ever held for one batch.
class StoreSnapshot {
public:
    // Takes the frames stored now.
    explicit StoreSnapshot(MessageStore& store);
    ~StoreSnapshot();
    StoreSnapshot(const StoreSnapshot&) = delete;
    StoreSnapshot& operator=(const StoreSnapshot&) = delete;

    // Copies up to max of the frames that follow the last one taken into
    // out; 0 once all are taken. Holds the store lock while it copies.
    size_t take(CanFrame* out, size_t max);
    // False when a frame had to be given up (no memory to keep it aside).
    bool complete();

private:
    friend class MessageStore;
    // Called by the store, under its lock, with the frame of a sequence
    // number that is about to be overwritten.
    void keep(uint64_t sequence, const CanFrame& frame);

    MessageStore& store_;
    uint64_t next_;              // sequence number of the next frame to take
    uint64_t end_;               // one past the last frame of the snapshot
    std::deque<CanFrame> kept_;  // the frames from next_ on that left the ring
    bool complete_ = true;
};
