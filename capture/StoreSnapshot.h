#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "capture/CanFrame.h"

class MessageStore;

// Frames of a store from one moment on, read in order by one thread however
// the store changes afterwards: a clear leaves them in the ring, and a frame
// that new ones would overwrite before it is read is kept aside by the store
// as it leaves the ring. No copy of the whole store is made, so the store
// lock is only ever held for one batch.
//
// A fixed snapshot holds the frames stored when it was taken. A growing one
// also holds every frame stored later, clears notwithstanding, until it is
// sealed: take() reaches those stored up to the last extend(), and the
// frames stored up to the seal are all it ever holds.
//
// What is kept aside is at most as many frames as the ring holds; past that
// the oldest kept frame is given up, and missing() counts it.
class StoreSnapshot {
public:
    enum class Kind { Fixed, Growing };

    explicit StoreSnapshot(MessageStore& store, Kind kind = Kind::Fixed);
    ~StoreSnapshot();
    StoreSnapshot(const StoreSnapshot&) = delete;
    StoreSnapshot& operator=(const StoreSnapshot&) = delete;

    // A growing snapshot: take() goes on up to the frames stored now.
    void extend();
    // A growing snapshot takes in nothing stored from now on; take() goes
    // on up to the frames stored now. Any thread may seal.
    void seal();
    // Copies up to max of the frames that follow the last one taken into
    // out; 0 once all are taken, for now. Holds the store lock while it
    // copies.
    size_t take(CanFrame* out, size_t max);
    // Frames of the snapshot that left the ring before they were taken and
    // could not be kept aside.
    uint64_t missing();
    // Nothing more will be taken: what is kept aside goes, and the store
    // keeps nothing more for it. Any thread may release.
    void release();

private:
    friend class MessageStore;
    // Called by the store, under its lock, with the frame of a sequence
    // number that is about to be overwritten.
    void keep(uint64_t sequence, const CanFrame& frame);
    void detach();  // caller holds the store lock

    MessageStore& store_;
    uint64_t next_;              // sequence number of the next frame to take
    uint64_t end_;               // one past the last frame take() reaches
    bool growing_;               // frames stored after end_ belong to it as well
    bool attached_ = true;       // the store tells it of frames leaving the ring
    std::deque<CanFrame> kept_;  // the frames from next_ on that left the ring
    uint64_t missing_ = 0;
};
