#include "capture/StoreSnapshot.h"

#include <algorithm>
#include <new>

#include "capture/MessageStore.h"

StoreSnapshot::StoreSnapshot(MessageStore& store) : store_(store) {
    wxCriticalSectionLocker locker(store_.lock());
    end_ = store_.nextSequence();
    next_ = end_ - static_cast<uint64_t>(store_.count_);
    store_.addSnapshot(this);
}

StoreSnapshot::~StoreSnapshot() {
    wxCriticalSectionLocker locker(store_.lock());
    store_.removeSnapshot(this);
}

void StoreSnapshot::keep(uint64_t sequence, const CanFrame& frame) {
    // The ring is overwritten in sequence order, so what is kept always
    // follows on from next_ without a gap.
    if (!complete_ || sequence != next_ + kept_.size() || sequence >= end_) return;
    try {
        kept_.push_back(frame);
    } catch (const std::bad_alloc&) {
        complete_ = false;
    }
}

size_t StoreSnapshot::take(CanFrame* out, size_t max) {
    wxCriticalSectionLocker locker(store_.lock());
    size_t n = 0;
    for (; n < max && !kept_.empty(); ++n, ++next_) {
        out[n] = kept_.front();
        kept_.pop_front();
    }
    // Only a frame that could not be kept aside is missing from the ring.
    const uint64_t oldest =
        store_.nextSequence() - std::min<uint64_t>(store_.nextSequence(), store_.capacity_);
    if (kept_.empty() && next_ < oldest) next_ = std::min(oldest, end_);
    for (; n < max && next_ < end_; ++n, ++next_) out[n] = store_.atSequence(next_);
    return n;
}

bool StoreSnapshot::complete() {
    wxCriticalSectionLocker locker(store_.lock());
    return complete_;
}
