/*
 * Wraps a MessageStore whose tracker is a CANopenParser, so each frame the tests add passes
 * through SDO tracking as it is stored. Tests then read frames back by index, reach node 5's
 * SdoTransfer and object keys, and check the prev/next chain. The destructor clears the tracker
 * before the members are destroyed, parser_ first and then store_.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "capture/MessageStore.h"
#include "decoding/canopen/CANopenNode.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/SdoTransfer.h"

// A store tracked by the CANopen decoder, and node 5 of port 0 as the
// partner of the conversations (C: client frame 0x605, S: server 0x585).
class SdoHarness {
public:
    SdoHarness() { store_.setTracker(&parser_); }
    ~SdoHarness() { store_.setTracker(nullptr); }

    // Any dir other than 'C' gives the server identifier; all eight bytes are copied even when
    // length is shorter.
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
    int32_t addFrame(const CanFrame& f) {
        EXPECT_EQ(store_.add(f), MessageStore::AddResult::Stored);
        return store_.lastIndex();
    }
    CanFrame stored(int32_t index) {
        CanFrame f;
        EXPECT_TRUE(store_.get(index, f)) << "index " << index;
        return f;
    }
    SdoTransfer& sdo() { return node()->sdo; }
    CANopenNode* node() { return parser_.findNode(0, 5); }
    std::vector<uint32_t> handedOverKeys() { return node()->objectKeys(); }
    void clearStore() { store_.clear(); }
    MessageStore& store() { return store_; }
    CANopenParser& parser() { return parser_; }

    // Every prev/next link between stored frames is mutual.
    void expectMutualChain() {
        int32_t first = 0, last = -1;
        store_.getRange(&first, &last);
        for (int32_t i = first; i <= last; ++i) {
            CanFrame f = stored(i);
            // A link below first, such as -1, counts as no link.
            if (f.prev >= first) {
                EXPECT_EQ(stored(f.prev).next, i) << "frame " << i;
            }
            if (f.next >= first) {
                EXPECT_EQ(stored(f.next).prev, i) << "frame " << i;
            }
        }
    }

private:
    MessageStore store_{4096};
    // Declared after store_, so &store_ points to an already constructed store when parser_ is
    // built.
    CANopenParser parser_{&store_};
};
