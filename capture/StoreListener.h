#pragma once

#include <cstdint>

class MessageStore;

// The one object that the store tells of every change of its range. Called
// under the store lock; an implementation only records the change.
class StoreListener {
public:
    virtual ~StoreListener();
    virtual void storeChanged(int32_t first, int32_t last, int32_t count) = 0;

    MessageStore* store = nullptr;  // written only by the store
};
