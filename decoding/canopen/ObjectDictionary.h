#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "decoding/canopen/ObjectInfo.h"

// Object names by key. Looking up an object that is missing inserts a
// default entry, so every lookup yields an entry; entries are never removed
// or changed, so a pointer returned by lookup stays valid and may be read
// without the lock for as long as the dictionary lives.
//
// Lookups come from the GUI thread (SDO decoding) and from reader threads
// (SDO tracking, under the store lock), so the map has a lock of its own. It
// is the innermost lock: nothing else is taken while it is held.
class ObjectDictionary {
public:
    ObjectDictionary(uint32_t count, const ObjectInfoRow* rows);
    ObjectDictionary(const ObjectDictionary&) = delete;
    ObjectDictionary& operator=(const ObjectDictionary&) = delete;

    // Stores a copy of each row in order; a later row replaces an earlier
    // one with the same key.
    void insertTable(uint32_t count, const ObjectInfoRow* rows);
    const ObjectInfo* lookup(uint16_t index, uint8_t subindex);
    size_t size() const;

private:
    mutable std::shared_mutex lock_;
    std::unordered_map<uint32_t, std::unique_ptr<const ObjectInfo>> entries_;
};

// The process-wide dictionary built from the built-in table on first use.
ObjectDictionary& objectDictionary();

// "object 0x%04x.0x%02x", or "object 0x%04x" for subindex 0.
wxString objectDefaultName(uint32_t key);
