#pragma once

#include "filters/ElementMask.h"
#include "filters/FilterElementList.h"

// The mask and value of every element, by position: a plain value that
// evaluations read and that is copied whole when the list changes, so a
// reader never shares it with a writer.
class ElementTable : public FilterElementList {
public:
    // False, changing nothing, when the table is full.
    bool append(const ElementMask& element);
    // Removes the element at position; later elements move down one place.
    // False when there is no element there.
    bool remove(int position);

    int count() const { return count_; }
    const ElementMask& at(int position) const { return entries_[position]; }
    bool hasElement(int position) const override { return position >= 0 && position < count_; }

    bool operator==(const ElementTable& other) const;

private:
    int count_ = 0;
    ElementMask entries_[kFilterElementCapacity];
};
