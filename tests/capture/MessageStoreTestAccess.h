#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/MessageStore.h"

// What the tests look at or set inside a store.
class MessageStoreTestAccess {
public:
    static void setFirst(MessageStore& store, int32_t first) { store.first_ = first; }
    // Numbers on as if the store had been given nearly all the indexes since
    // its last clear: exactly `left` more frames are stored before it
    // refuses. The frames it holds now keep their order and content and get
    // the indexes just below those (links between them are not renumbered).
    static void leaveIndexes(MessageStore& store, int32_t left) {
        wxCriticalSectionLocker locker(store.lock());
        std::vector<CanFrame> held;
        for (int32_t i = 0; i < store.count_; ++i) held.push_back(*store.getPtr(store.first_ + i));
        store.first_ = MessageStore::kMaxIndex - left - store.count_ + 1;
        for (int32_t i = 0; i < store.count_; ++i) *store.getPtr(store.first_ + i) = held[i];
    }
    // The snapshots for which the store keeps overwritten frames aside.
    static size_t snapshotCount(MessageStore& store) {
        wxCriticalSectionLocker locker(store.lock());
        return store.snapshots_.size();
    }
};
