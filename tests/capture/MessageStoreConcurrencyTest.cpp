#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "capture/FrameTracker.h"
#include "capture/MessageStore.h"
#include "capture/StoreListener.h"
#include "tests/support/Barrier.h"

namespace {

constexpr int kWriters = 4;
constexpr uint32_t kPerWriter = 20000;
constexpr int32_t kCapacity = 5000;

// A frame carries its writer in port and its sequence number in the time
// stamp and (mirrored) in the data, so a torn or misplaced copy shows.
CanFrame makeFrame(int writer, uint32_t seq) {
    CanFrame f;
    f.port = static_cast<uint8_t>(writer);
    f.timestamp = seq;
    f.id = seq ^ 0x5A5A5A5Au;
    f.setLength(8);
    for (int i = 0; i < 8; ++i) f.data[i] = static_cast<uint8_t>(seq >> (i % 4 * 8));
    return f;
}

bool intact(const CanFrame& f) {
    if (f.id != (f.timestamp ^ 0x5A5A5A5Au) || f.length() != 8) return false;
    for (int i = 0; i < 8; ++i)
        if (f.data[i] != static_cast<uint8_t>(f.timestamp >> (i % 4 * 8))) return false;
    return f.port < kWriters;
}

// Checks, under the store lock, that every change it hears is consistent.
struct CheckingListener : StoreListener {
    std::atomic<int> bad{0};
    int32_t lastSeen = -1;
    void storeChanged(int32_t first, int32_t last, int32_t count) override {
        if (count < 0 || count > kCapacity || last - first + 1 != count) ++bad;
        if (count == 0) {
            if (first != 0 || last != -1) ++bad;
        } else if (last != lastSeen + 1) {
            ++bad;  // indexes are contiguous: each add moves the last index by one
        }
        lastSeen = last;
    }
};

struct CheckingTracker : FrameTracker {
    MessageStore* store = nullptr;
    std::atomic<int> bad{0};
    // Per writer: the sequence of the last frame tracked since the last clear.
    int64_t lastSeq[kWriters];
    CheckingTracker() { storeCleared(); }
    void track(int32_t index, CanFrame* frame) override {
        if (store->getPtr(index) != frame || !intact(*frame)) ++bad;
        // Each writer's frames are stored in the order it added them.
        if (static_cast<int64_t>(frame->timestamp) <= lastSeq[frame->port]) ++bad;
        lastSeq[frame->port] = frame->timestamp;
    }
    void storeCleared() override {
        for (auto& s : lastSeq) s = -1;
    }
};

TEST(MessageStoreConcurrency, WritersReadersAndClearsKeepTheStoreConsistent) {
    MessageStore store(kCapacity);
    CheckingListener listener;
    CheckingTracker tracker;
    tracker.store = &store;
    store.setListener(&listener);
    store.setTracker(&tracker);

    Barrier start(kWriters + 2);
    std::atomic<bool> writersDone{false};
    std::atomic<int> badReads{0};
    std::atomic<uint64_t> added{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            start.arriveAndWait();
            for (uint32_t s = 0; s < kPerWriter; ++s)
                if (store.add(makeFrame(w, s)) == MessageStore::AddResult::Stored) ++added;
        });
    }
    threads.emplace_back([&] {  // a GUI-like reader
        start.arriveAndWait();
        while (!writersDone) {
            int32_t first = 0, last = 0;
            const int32_t count = store.getRange(&first, &last);
            if (count != last - first + 1 || count > kCapacity) ++badReads;
            CanFrame f;
            for (int32_t i = last; i >= first && i > last - 64; --i)
                if (store.get(i, f) && !intact(f)) ++badReads;
            // Only readable if a writer added meanwhile; the frame must be whole.
            if (store.get(last + 1, f) && !intact(f)) ++badReads;
        }
    });
    threads.emplace_back([&] {  // clears now and then
        start.arriveAndWait();
        for (int i = 0; i < 200 && !writersDone; ++i) {
            std::this_thread::yield();
            if (i % 20 == 0) store.clear();
        }
    });
    for (int w = 0; w < kWriters; ++w) threads[w].join();
    writersDone = true;
    for (size_t i = kWriters; i < threads.size(); ++i) threads[i].join();

    EXPECT_EQ(added.load(), uint64_t{kWriters} * kPerWriter);
    EXPECT_EQ(listener.bad.load(), 0);
    EXPECT_EQ(tracker.bad.load(), 0);
    EXPECT_EQ(badReads.load(), 0);
    int32_t first = 0, last = 0;
    const int32_t count = store.getRange(&first, &last);
    EXPECT_EQ(last, listener.lastSeen);
    EXPECT_EQ(count, last - first + 1);
    store.removeListener(&listener);
    store.setTracker(nullptr);
}

}  // namespace
