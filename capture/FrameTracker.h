#pragma once

#include <cstdint>

struct CanFrame;

// The active decoder's tracking side, as the store sees it. Both calls run
// under the store lock: track() for each frame as it is stored (frame points
// at the stored record), storeCleared() whenever the store is emptied.
class FrameTracker {
public:
    virtual ~FrameTracker() = default;
    virtual void track(int32_t index, CanFrame* frame) = 0;
    virtual void storeCleared() = 0;
};
