#include "filters/FilterLogic.h"

// An expression of many operators is a chain down the right operands ("A&B|C"
// is A&(B|C)), as long as the text. Matching and deleting walk that chain in
// a loop, so a long chain needs no more stack than a short one; only real
// nesting (parentheses, '!') recurses, and the parser bounds that.
class FilterChain {
public:
    static FilterLink linkOf(const FilterLogic* node) {
        if (dynamic_cast<const FilterAND*>(node)) return FilterLink::kAnd;
        if (dynamic_cast<const FilterOR*>(node)) return FilterLink::kOr;
        return FilterLink::kOther;
    }

    static bool match(const FilterLogic* node, FilterLink link, const CanFrame* frame,
                      const ElementTable& elements) {
        for (;;) {
            if (link == FilterLink::kAnd) {
                const auto* a = static_cast<const FilterAND*>(node);
                if (!a->left->match(frame, elements)) return false;
                node = a->right.get();
                link = a->rightLink;
            } else if (link == FilterLink::kOr) {
                const auto* o = static_cast<const FilterOR*>(node);
                if (o->left->match(frame, elements)) return true;
                node = o->right.get();
                link = o->rightLink;
            } else {
                return node->match(frame, elements);
            }
        }
    }

    // Deletes a right operand and the chain below it one link at a time: each
    // link is cut from the rest before it goes, so no destructor recurses.
    static void release(FilterNode next, FilterLink link) {
        while (next) {
            FilterNode rest;
            // The nodes were made non-const by the parser; only their owner,
            // which is deleting them, changes them here.
            if (link == FilterLink::kAnd) {
                auto* a = const_cast<FilterAND*>(static_cast<const FilterAND*>(next.get()));
                rest = std::move(a->right);
                link = a->rightLink;
            } else if (link == FilterLink::kOr) {
                auto* o = const_cast<FilterOR*>(static_cast<const FilterOR*>(next.get()));
                rest = std::move(o->right);
                link = o->rightLink;
            }
            next = std::move(rest);
        }
    }
};

bool FilterLogic::match(const CanFrame*, const ElementTable&) const {
    return true;
}

FilterAND::FilterAND(FilterNode left, FilterNode right)
    : left(std::move(left)),
      right(std::move(right)),
      rightLink(FilterChain::linkOf(this->right.get())) {}

FilterAND::~FilterAND() {
    left.reset();
    FilterChain::release(std::move(right), rightLink);
}

bool FilterAND::match(const CanFrame* frame, const ElementTable& elements) const {
    return FilterChain::match(this, FilterLink::kAnd, frame, elements);
}

FilterOR::FilterOR(FilterNode left, FilterNode right)
    : left(std::move(left)),
      right(std::move(right)),
      rightLink(FilterChain::linkOf(this->right.get())) {}

FilterOR::~FilterOR() {
    left.reset();
    FilterChain::release(std::move(right), rightLink);
}

bool FilterOR::match(const CanFrame* frame, const ElementTable& elements) const {
    return FilterChain::match(this, FilterLink::kOr, frame, elements);
}

FilterNOT::FilterNOT(FilterNode child) : child(std::move(child)) {}

bool FilterNOT::match(const CanFrame* frame, const ElementTable& elements) const {
    return !child->match(frame, elements);
}

FilterRef::FilterRef(char letter)
    : letter(letter), position(letter >= 'a' && letter <= 'z' ? letter - 'a' : letter - 'A') {}

bool FilterRef::match(const CanFrame* frame, const ElementTable& elements) const {
    if (!elements.hasElement(position)) return false;
    return elements.at(position).match(*frame);
}
