#include "filters/FilterLogic.h"

bool FilterLogic::match(const CanFrame*, const ElementTable&) const {
    return true;
}

FilterAND::FilterAND(FilterNode left, FilterNode right)
    : left(std::move(left)), right(std::move(right)) {}

bool FilterAND::match(const CanFrame* frame, const ElementTable& elements) const {
    return left->match(frame, elements) && right->match(frame, elements);
}

FilterOR::FilterOR(FilterNode left, FilterNode right)
    : left(std::move(left)), right(std::move(right)) {}

bool FilterOR::match(const CanFrame* frame, const ElementTable& elements) const {
    return left->match(frame, elements) || right->match(frame, elements);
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
