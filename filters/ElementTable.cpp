/*
 * Edits and compares a fixed array of filter elements, of which the first count_ slots are in use
 * and the rest keep default values.
 */
#include "filters/ElementTable.h"

bool ElementTable::append(const ElementMask& element) {
    if (count_ >= kFilterElementCapacity) return false;
    entries_[count_++] = element;
    return true;
}

bool ElementTable::remove(int position) {
    if (!hasElement(position)) return false;
    for (int i = position + 1; i < count_; ++i) entries_[i - 1] = entries_[i];
    --count_;
    // The vacated last slot goes back to the default mask 0x7FF and value 0; removing position 1
    // of three elements moves the third to position 1 and leaves count 2.
    entries_[count_] = ElementMask();
    return true;
}

bool ElementTable::operator==(const ElementTable& other) const {
    if (count_ != other.count_) return false;
    for (int i = 0; i < count_; ++i)
        if (entries_[i].mask != other.entries_[i].mask ||
            entries_[i].value != other.entries_[i].value)
            return false;
    return true;
}
