#include "capture/StoreSnapshot.h"

#include <algorithm>
#include <new>

#include "capture/MessageStore.h"

StoreSnapshot::StoreSnapshot(MessageStore& store, Kind kind)
    : store_(store), growing_(kind == Kind::Growing) {
    wxCriticalSectionLocker locker(store_.lock());
    end_ = store_.nextSequence();
    next_ = end_ - static_cast<uint64_t>(store_.count_);
    store_.addSnapshot(this);
}

StoreSnapshot::~StoreSnapshot() {
    wxCriticalSectionLocker locker(store_.lock());
    detach();
}

void StoreSnapshot::detach() {
    if (attached_) store_.removeSnapshot(this);
    attached_ = false;
    growing_ = false;
}

void StoreSnapshot::extend() {
    wxCriticalSectionLocker locker(store_.lock());
    if (growing_) end_ = store_.nextSequence();
}

void StoreSnapshot::seal() {
    wxCriticalSectionLocker locker(store_.lock());
    if (growing_) end_ = store_.nextSequence();
    growing_ = false;
}

void StoreSnapshot::release() {
    wxCriticalSectionLocker locker(store_.lock());
    detach();
    next_ = end_;
    std::deque<CanFrame>().swap(kept_);
}

void StoreSnapshot::keep(uint64_t sequence, const CanFrame& frame) {
    // The ring is overwritten in sequence order, so what is kept always
    // follows on from next_ without a gap, and the ring follows on from it.
    if (sequence != next_ + kept_.size() || (!growing_ && sequence >= end_)) return;
    // No more than the ring itself: past that the oldest kept frame goes, so
    // a save that falls ever further behind a capture cannot take all memory.
    if (kept_.size() >= static_cast<size_t>(store_.capacity_)) {
        kept_.pop_front();
        ++next_;
        ++missing_;
    }
    try {
        kept_.push_back(frame);
    } catch (const std::bad_alloc&) {
        // What is kept goes as well: memory is short, and the frames taken
        // next must still follow on from the ring.
        missing_ += kept_.size() + 1;
        std::deque<CanFrame>().swap(kept_);
        next_ = sequence + 1;
    }
}

size_t StoreSnapshot::take(CanFrame* out, size_t max) {
    wxCriticalSectionLocker locker(store_.lock());
    size_t n = 0;
    for (; n < max && !kept_.empty() && next_ < end_; ++n, ++next_) {
        out[n] = kept_.front();
        kept_.pop_front();
    }
    // Only a frame that could not be kept aside is missing from the ring.
    const uint64_t oldest =
        store_.nextSequence() - std::min<uint64_t>(store_.nextSequence(), store_.capacity_);
    if (kept_.empty() && next_ < oldest) {
        const uint64_t skipTo = std::min(oldest, end_);
        if (skipTo > next_) {
            missing_ += skipTo - next_;
            next_ = skipTo;
        }
    }
    for (; n < max && next_ < end_; ++n, ++next_) out[n] = store_.atSequence(next_);
    return n;
}

uint64_t StoreSnapshot::missing() {
    wxCriticalSectionLocker locker(store_.lock());
    return missing_;
}
