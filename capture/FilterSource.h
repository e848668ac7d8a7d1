#pragma once

#include <memory>

struct CanFrame;

// A filter that readers evaluate for every frame before it is stored.
class FrameFilter {
public:
    virtual ~FrameFilter() = default;
    virtual bool match(const CanFrame& frame) const = 0;
};

// Where readers get the filter in force. The snapshot they receive stays
// valid however the filter is replaced meanwhile; null means no filter.
class FilterSource {
public:
    virtual ~FilterSource() = default;
    virtual std::shared_ptr<const FrameFilter> activeFilter() const = 0;
};
