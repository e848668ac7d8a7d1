#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "capture/FrameTracker.h"
#include "capture/MessageStore.h"
#include "decoding/canopen/CANopenNode.h"
#include "decoding/canopen/SdoTransfer.h"

// A store whose tracker routes node 5's SDO frames to one node's tracker.
class SdoHarness {
    struct Router : FrameTracker {
        SdoHarness* h;
        void track(int32_t index, CanFrame* frame) override {
            if ((frame->id & 0x7FF) == 0x605 || (frame->id & 0x7FF) == 0x585)
                h->node_.sdo.step(&h->store_, index, frame);
        }
        void storeCleared() override { h->node_.sdo.restart(); }
    };

public:
    SdoHarness() {
        router_.h = this;
        store_.setTracker(&router_);
    }
    ~SdoHarness() { store_.setTracker(nullptr); }

    int32_t add(char dir, const std::array<uint8_t, 8>& bytes, uint32_t length = 8) {
        CanFrame f;
        f.id = dir == 'C' ? 0x605 : 0x585;
        f.setLength(length);
        for (int i = 0; i < 8; ++i) f.data[i] = bytes[i];
        return addFrame(f);
    }
    int32_t addOther(uint32_t id, uint8_t byte0 = 0) {
        CanFrame f;
        f.id = id;
        f.setLength(8);
        f.data[0] = byte0;
        return addFrame(f);
    }
    CanFrame stored(int32_t index) {
        CanFrame f;
        EXPECT_TRUE(store_.get(index, f));
        return f;
    }
    SdoTransfer& sdo() { return node_.sdo; }
    std::vector<uint32_t> handedOverKeys() const {
        std::vector<uint32_t> keys;
        for (const auto& kv : node_.objects) keys.push_back(kv.first);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    void clearStore() { store_.clear(); }
    // Every prev/next pair of node 5's SDO frames is mutual.
    void expectMutualChain() {
        int32_t first = 0, last = -1;
        store_.getRange(&first, &last);
        for (int32_t i = first; i <= last; ++i) {
            CanFrame f = stored(i);
            if (f.prev >= first) {
                EXPECT_EQ(stored(f.prev).next, i) << "frame " << i;
            }
            if (f.next >= first) {
                EXPECT_EQ(stored(f.next).prev, i) << "frame " << i;
            }
        }
    }

private:
    int32_t addFrame(const CanFrame& f) {
        EXPECT_TRUE(store_.add(f));
        return store_.lastIndex();
    }

    MessageStore store_{4096};
    CANopenNode node_;
    Router router_;
};
