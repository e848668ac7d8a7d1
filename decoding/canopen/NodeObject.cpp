/*
 * Holds the body of NodeObject::setData, which is empty, so a completed transfer's value is
 * dropped on arrival.
 */
#include "decoding/canopen/NodeObject.h"

void NodeObject::setData(uint32_t, const std::vector<uint8_t>*, int, int) {}
