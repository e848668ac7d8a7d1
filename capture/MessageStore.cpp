#include "capture/MessageStore.h"

#include <algorithm>
#include <new>

#include "capture/FrameTracker.h"
#include "capture/StoreListener.h"
#include "capture/StoreSnapshot.h"

namespace {
CanFrame* allocateRing(int32_t n) { return new (std::nothrow) CanFrame[n]; }
}  // namespace

StoreListener::~StoreListener() {
    if (store) store->removeListener(this);
}

MessageStore::MessageStore(int32_t requestedCapacity, RingAllocator allocate) {
    if (!allocate) allocate = allocateRing;
    // Take the largest ring that can be had; a machine short of memory still
    // gets a working (smaller) store, and one with none gets a store that
    // refuses frames instead of failing.
    for (int32_t n = requestedCapacity; n > 0; n /= 2) {
        ring_ = allocate(n);
        if (ring_) {
            capacity_ = n;
            break;
        }
    }
}

MessageStore::~MessageStore() {
    // The decoder may already be gone: only the listener hears the last clear.
    setTracker(nullptr);
    clear();
    {
        wxCriticalSectionLocker locker(lock_);
        if (listener_) listener_->store = nullptr;
        listener_ = nullptr;
        tracker_ = nullptr;
        capacity_ = 0;
    }
    delete[] ring_;
    ring_ = nullptr;
}

MessageStore::AddResult MessageStore::add(const CanFrame& frame) {
    wxCriticalSectionLocker locker(lock_);
    if (capacity_ == 0) {
        ++dropped_;
        return AddResult::NoRing;
    }
    // The index is signed 32-bit: once kMaxIndex is stored, later frames
    // would have no index, so they are refused until a clear.
    if (count_ > 0 && first_ + (count_ - 1) == kMaxIndex) {
        ++dropped_;
        if (fullTold_) return AddResult::StillFull;
        fullTold_ = true;
        return AddResult::NumberingFull;
    }
    const uint64_t sequence = nextSequence();
    CanFrame& stored = atSequence(sequence);
    // The frame leaving the ring may be one that a snapshot has still to read.
    if (sequence >= static_cast<uint64_t>(capacity_))
        for (StoreSnapshot* snapshot : snapshots_) snapshot->keep(sequence - capacity_, stored);
    if (count_ == capacity_)
        ++first_;
    else
        ++count_;
    stored = frame;
    const int32_t index = first_ + (count_ - 1);
    if (tracker_) tracker_->track(index, &stored);
    if (listener_) listener_->storeChanged(first_, index, count_);
    return AddResult::Stored;
}

bool MessageStore::get(int32_t index, CanFrame& out) {
    wxCriticalSectionLocker locker(lock_);
    CanFrame* p = getPtr(index);
    if (!p) return false;
    out = *p;
    return true;
}

CanFrame* MessageStore::getPtr(int32_t index) {
    if (count_ == 0 || index < first_ || index - first_ >= count_) return nullptr;
    return &atSequence(indexBase_ + static_cast<uint64_t>(index));
}

int32_t MessageStore::getRange(int32_t* first, int32_t* last) {
    wxCriticalSectionLocker locker(lock_);
    if (first) *first = first_;
    if (last) *last = first_ + (count_ - 1);
    return count_;
}

int32_t MessageStore::lastIndex() {
    wxCriticalSectionLocker locker(lock_);
    return first_ + (count_ - 1);
}

void MessageStore::clear() {
    wxCriticalSectionLocker locker(lock_);
    indexBase_ = nextSequence();
    count_ = 0;
    first_ = 0;
    fullTold_ = false;
    ++clears_;
    // The decoder forgets what it tracked, so no link of a frame stored
    // after the clear can point into what was stored before it.
    if (tracker_) tracker_->storeCleared();
    if (listener_) listener_->storeChanged(0, -1, 0);
}

void MessageStore::setListener(StoreListener* listener) {
    wxCriticalSectionLocker locker(lock_);
    listener_ = listener;
    if (listener) listener->store = this;
}

void MessageStore::removeListener(StoreListener* listener) {
    wxCriticalSectionLocker locker(lock_);
    if (listener_ == listener) listener_ = nullptr;
    if (listener) listener->store = nullptr;
}

void MessageStore::setTracker(FrameTracker* tracker) {
    wxCriticalSectionLocker locker(lock_);
    tracker_ = tracker;
}

uint64_t MessageStore::droppedCount() {
    wxCriticalSectionLocker locker(lock_);
    return dropped_;
}

uint32_t MessageStore::clearCount() {
    wxCriticalSectionLocker locker(lock_);
    return clears_;
}

void MessageStore::addSnapshot(StoreSnapshot* snapshot) {
    snapshots_.push_back(snapshot);
}

void MessageStore::removeSnapshot(StoreSnapshot* snapshot) {
    snapshots_.erase(std::remove(snapshots_.begin(), snapshots_.end(), snapshot), snapshots_.end());
}
