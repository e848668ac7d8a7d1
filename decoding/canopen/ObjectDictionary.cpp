#include "decoding/canopen/ObjectDictionary.h"

#include <mutex>

#include "decoding/FormatText.h"

ObjectDictionary::ObjectDictionary(uint32_t count, const ObjectInfoRow* rows) {
    entries_.reserve(100);
    insertTable(count, rows);
}

void ObjectDictionary::insertTable(uint32_t count, const ObjectInfoRow* rows) {
    std::unique_lock<std::shared_mutex> locker(lock_);
    for (uint32_t i = 0; i < count; ++i)
        entries_[rows[i].key] = std::make_unique<const ObjectInfo>(rows[i]);
}

const ObjectInfo* ObjectDictionary::lookup(uint16_t index, uint8_t subindex) {
    const uint32_t key = objectKey(index, subindex);
    {
        std::shared_lock<std::shared_mutex> reader(lock_);
        auto it = entries_.find(key);
        if (it != entries_.end()) return it->second.get();
    }
    // Another thread may insert the same key between the two locks:
    // emplace keeps whichever entry came first, so both get one entry.
    auto entry = std::make_unique<const ObjectInfo>(key, -1, -1, 'x', objectDefaultName(key));
    std::unique_lock<std::shared_mutex> writer(lock_);
    return entries_.emplace(key, std::move(entry)).first->second.get();
}

size_t ObjectDictionary::size() const {
    std::shared_lock<std::shared_mutex> reader(lock_);
    return entries_.size();
}

ObjectDictionary& objectDictionary() {
    // Built on first use rather than by a static initialiser, so that no
    // other static's initialisation can reach it before it exists.
    static ObjectDictionary dictionary(objectTableSize, objectTable);
    return dictionary;
}

wxString objectDefaultName(uint32_t key) {
    const unsigned index = key >> 16;
    const unsigned subindex = key & 0xFF;
    if (subindex != 0) return formatText("object 0x%04x.0x%02x", index, subindex);
    return formatText("object 0x%04x", index);
}
