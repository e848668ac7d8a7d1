#pragma once

#include <memory>

#include "capture/CanFrame.h"
#include "filters/ElementTable.h"

// A node of a parsed filter expression. A tree never changes after the
// parser built it; the element list that its letters name is handed to each
// evaluation, so one tree serves every version of the list and no node points
// at a list that may change under it. A plain FilterLogic is the tree of an
// empty expression: it passes every frame.
class FilterLogic {
public:
    virtual ~FilterLogic() = default;
    // True when the frame passes. Allocates nothing, writes nothing.
    virtual bool match(const CanFrame* frame, const ElementTable& elements) const;
};

using FilterNode = std::unique_ptr<const FilterLogic>;

// What the right operand of an operator node is, worked out when the node is
// made, so that matching walks a chain of operators without asking each node
// its type (FilterLogic.cpp).
enum class FilterLink : unsigned char { kOther, kAnd, kOr };

// Both operands pass; the right one is asked only when the left one passed.
class FilterAND : public FilterLogic {
public:
    FilterAND(FilterNode left, FilterNode right);
    ~FilterAND() override;
    FilterAND(const FilterAND&) = delete;
    FilterAND& operator=(const FilterAND&) = delete;
    bool match(const CanFrame* frame, const ElementTable& elements) const override;

private:
    friend class FilterChain;
    FilterNode left;
    FilterNode right;
    FilterLink rightLink;
};

// Either operand passes; the right one is asked only when the left one failed.
class FilterOR : public FilterLogic {
public:
    FilterOR(FilterNode left, FilterNode right);
    ~FilterOR() override;
    FilterOR(const FilterOR&) = delete;
    FilterOR& operator=(const FilterOR&) = delete;
    bool match(const CanFrame* frame, const ElementTable& elements) const override;

private:
    friend class FilterChain;
    FilterNode left;
    FilterNode right;
    FilterLink rightLink;
};

class FilterNOT : public FilterLogic {
public:
    explicit FilterNOT(FilterNode child);
    bool match(const CanFrame* frame, const ElementTable& elements) const override;

private:
    FilterNode child;
};

// A letter as the user typed it. It is resolved at every evaluation against
// the list of that moment: after a deletion it names whatever element has
// moved to its position, and nothing (no frame passes) past the end.
class FilterRef : public FilterLogic {
public:
    explicit FilterRef(char letter);
    bool match(const CanFrame* frame, const ElementTable& elements) const override;
    char getLetter() const { return letter; }

private:
    char letter;
    int position;
};
