/*
 * Walks a MessageStore's frames by index under the store lock, keeping the last index taken, the
 * mark that take() stops at and the store's clear count. Each public call runs followClear first,
 * which restarts at the oldest stored frame once the clear count has changed; take() also jumps
 * past frames already overwritten.
 */
#include "capture/StoreCursor.h"

#include "capture/MessageStore.h"

StoreCursor::StoreCursor(MessageStore& store) : store_(store) {
    wxCriticalSectionLocker locker(store_.lock());
    clears_ = store_.clearCount();
    int32_t first = 0;
    store_.getRange(&first, nullptr);
    // One before the oldest, so the first take() begins at it; until markEnd() moves end_, take()
    // copies nothing.
    lastTaken_ = first - 1;
    end_ = lastTaken_;
}

void StoreCursor::followClear() {
    const uint32_t clears = store_.clearCount();
    if (clears == clears_) return;
    // Indexes restarted: everything stored now came after the clear.
    clears_ = clears;
    int32_t first = 0;
    int32_t last = 0;
    store_.getRange(&first, &last);
    lastTaken_ = first - 1;
    end_ = last;
}

void StoreCursor::markEnd() {
    wxCriticalSectionLocker locker(store_.lock());
    followClear();
    end_ = store_.lastIndex();
}

size_t StoreCursor::take(CanFrame* out, size_t max) {
    wxCriticalSectionLocker locker(store_.lock());
    followClear();
    int32_t first = 0;
    store_.getRange(&first, nullptr);
    if (lastTaken_ < first - 1) lastTaken_ = first - 1;  // overwritten meanwhile
    size_t n = 0;
    while (n < max && lastTaken_ < end_) {
        // An index that getPtr gives no frame for is passed over but still counted as taken.
        const CanFrame* p = store_.getPtr(++lastTaken_);
        if (p) out[n++] = *p;
    }
    return n;
}
