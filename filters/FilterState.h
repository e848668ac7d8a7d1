#pragma once

#include <memory>
#include <mutex>

#include "capture/FilterSource.h"
#include "filters/ElementTable.h"
#include "filters/FilterLogic.h"

// The filter in force and the element list it names, as reader threads see
// them. Each change publishes a new immutable snapshot that shares ownership
// of the tree and of a copy of the element values; a reader keeps evaluating
// the snapshot it took even while the next one replaces it, and the old tree
// and values are freed when the last reader lets go of them. Only the
// pointer swap is locked, so readers never wait for a parse.
class FilterState : public FilterSource {
public:
    FilterState();

    // Null when no filter is in force: every frame passes.
    std::shared_ptr<const FrameFilter> activeFilter() const override;

    // Puts a tree in force; null takes the filter away.
    void setTree(std::unique_ptr<const FilterLogic> tree);
    // Replaces the element list that the letters of every tree name.
    void setElements(const ElementTable& elements);

    bool hasTree() const;
    ElementTable elements() const;

private:
    void publish();  // caller holds mutex

    mutable std::mutex mutex;
    std::shared_ptr<const FilterLogic> tree;
    std::shared_ptr<const ElementTable> table;
    std::shared_ptr<const FrameFilter> snapshot;
};
