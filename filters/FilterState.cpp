/*
 * Shares the filter in force with reader threads through an immutable FilterSnapshot, which pairs
 * a shared tree with a shared copy of the element values. setTree and setElements each replace one
 * half under the mutex and then call publish to rebuild the pair. activeFilter hands out the
 * current pair's pointer, so a reader keeps a consistent tree and table for as long as it holds
 * it.
 */
#include "filters/FilterState.h"

namespace {

// One consistent pair of tree and element values.
class FilterSnapshot : public FrameFilter {
public:
    FilterSnapshot(std::shared_ptr<const FilterLogic> tree,
                   std::shared_ptr<const ElementTable> elements)
        : tree(std::move(tree)), elements(std::move(elements)) {}

    // Neither pointer is null here: publish builds a snapshot only when a tree exists, and table
    // is set from construction on.
    bool match(const CanFrame& frame) const override { return tree->match(&frame, *elements); }

private:
    std::shared_ptr<const FilterLogic> tree;
    std::shared_ptr<const ElementTable> elements;
};

}  // namespace

// Starting with an empty table means publish never pairs a tree with a null table.
FilterState::FilterState() : table(std::make_shared<const ElementTable>()) {}

std::shared_ptr<const FrameFilter> FilterState::activeFilter() const {
    std::lock_guard<std::mutex> hold(mutex);
    return snapshot;
}

void FilterState::setTree(std::unique_ptr<const FilterLogic> newTree) {
    // Declared before the lock_guard, so it is destroyed after the guard and the old snapshot's
    // release runs unlocked.
    std::shared_ptr<const FrameFilter> previous;
    std::lock_guard<std::mutex> hold(mutex);
    tree = std::move(newTree);
    previous = std::move(snapshot);
    publish();
    // previous is released after the lock, so a tree whose last owner this
    // is gets freed without holding up readers.
}

void FilterState::setElements(const ElementTable& elements) {
    // The copy is made before the lock is taken, so readers never wait on copying the list.
    auto copy = std::make_shared<const ElementTable>(elements);
    std::shared_ptr<const FrameFilter> previous;
    std::lock_guard<std::mutex> hold(mutex);
    table = std::move(copy);
    previous = std::move(snapshot);
    publish();
}

// With no tree the snapshot is null, so a change of elements alone publishes nothing until a tree
// is set.
void FilterState::publish() {
    if (tree)
        snapshot = std::make_shared<const FilterSnapshot>(tree, table);
    else
        snapshot.reset();
}

bool FilterState::hasTree() const {
    std::lock_guard<std::mutex> hold(mutex);
    return tree != nullptr;
}

ElementTable FilterState::elements() const {
    std::lock_guard<std::mutex> hold(mutex);
    return *table;
}
