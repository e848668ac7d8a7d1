#pragma once

#include <wx/thread.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "capture/CanFrame.h"

class StoreListener;
class FrameTracker;
class StoreSnapshot;

// The ring of captured frames, addressed by an absolute message index that
// keeps growing while the oldest frames are overwritten and restarts at 0 on
// clear. A clear only forgets the frames: the ring goes on filling after
// them, so a snapshot taken before it can still read them until new frames
// take their slots. One lock guards everything; the tracker and the listener
// are called under it (lock order: store lock, then the listener's own lock).
class MessageStore {
public:
    static constexpr int32_t kDefaultCapacity = 2000000;
    static constexpr int32_t kMaxIndex = 2147483647;

    // Returns a ring of n default frames, or null when it cannot.
    using RingAllocator = std::function<CanFrame*(int32_t n)>;

    explicit MessageStore(int32_t requestedCapacity = kDefaultCapacity,
                          RingAllocator allocate = RingAllocator());
    ~MessageStore();
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;

    // What became of a frame offered to add().
    enum class AddResult {
        Stored,
        // Refused: kMaxIndex is stored, so the frame would have no index
        // until the next clear. Given for the first such frame since the
        // last clear only, so that one caller, of all that add, reports it.
        NumberingFull,
        StillFull,  // refused, as NumberingFull, for every later frame
        NoRing,     // refused: the store could allocate no ring
    };

    // Appends a copy, or stores nothing and says why. Refused frames are
    // counted (droppedCount).
    AddResult add(const CanFrame& frame);
    bool get(int32_t index, CanFrame& out);
    CanFrame* getPtr(int32_t index);  // caller holds lock()
    int32_t getRange(int32_t* first, int32_t* last);
    int32_t lastIndex();
    void clear();

    void setListener(StoreListener* listener);
    void removeListener(StoreListener* listener);
    void setTracker(FrameTracker* tracker);

    int32_t capacity() const { return capacity_; }
    uint64_t droppedCount();
    // How many times the store has been cleared: a reader of the store that
    // sees it change knows that the indexes restarted.
    uint32_t clearCount();
    wxCriticalSection& lock() { return lock_; }

private:
    friend class MessageStoreTestAccess;
    friend class StoreSnapshot;

    // Every frame ever added has a sequence number, kept across clears; its
    // slot is the number modulo the capacity.
    uint64_t nextSequence() const { return indexBase_ + static_cast<uint64_t>(first_) + count_; }
    CanFrame& atSequence(uint64_t sequence) { return ring_[sequence % capacity_]; }
    void addSnapshot(StoreSnapshot* snapshot);     // caller holds lock()
    void removeSnapshot(StoreSnapshot* snapshot);  // caller holds lock()

    StoreListener* listener_ = nullptr;
    int32_t first_ = 0;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    CanFrame* ring_ = nullptr;
    FrameTracker* tracker_ = nullptr;
    uint64_t dropped_ = 0;
    bool fullTold_ = false;  // NumberingFull given since the last clear
    uint32_t clears_ = 0;
    uint64_t indexBase_ = 0;  // sequence number of index 0
    std::vector<StoreSnapshot*> snapshots_;
    wxCriticalSection lock_;
};
