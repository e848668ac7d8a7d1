#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/MessageStore.h"

// What the tests look at or set inside a store.
class MessageStoreTestAccess {
public:
    static void setFirst(MessageStore& store, int32_t first) { store.first_ = first; }
    // The snapshots for which the store keeps overwritten frames aside.
    static size_t snapshotCount(MessageStore& store) {
        wxCriticalSectionLocker locker(store.lock());
        return store.snapshots_.size();
    }
};
