#pragma once

// The element list that expression letters name: the element at position i
// (from 0) answers to 'A' + i and 'a' + i.
class FilterElementList {
public:
    virtual ~FilterElementList() = default;
    // True when an element is defined at this position.
    virtual bool hasElement(int position) const = 0;
};

// Most elements a list holds: the letters 'A' to 'T'.
constexpr int kFilterElementCapacity = 20;
