// Tracking on reader threads and decoding on the display side, at once, over
// one CANopen decoder: node creation, dictionary inserts, clears and the link
// walk overlap. Run under ThreadSanitizer; the invariants are checked too.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "capture/FrameTracker.h"
#include "capture/MessageStore.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/canopen/ObjectDictionary.h"
#include "tests/decoding/CANopenTestSupport.h"
#include "tests/support/Barrier.h"

using namespace canopen_test;

namespace {

constexpr int kReaders = 4;
constexpr int kDecoders = 2;
constexpr int kFramesPerReader = 6000;
constexpr int kDecodeRounds = 4000;
constexpr int32_t kFramesBetweenClears = 400;
// The last clear leaves between 2000 frames and the ring's capacity.
constexpr int kClearsUntil = kReaders * kFramesPerReader - 2000;
constexpr int32_t kCapacity = 3000;
constexpr int kPorts = 3;  // readers share ports, so their nodes' chains interleave
constexpr int kSharedKeys = 64;

uint16_t sharedIndex(int k) {
    return static_cast<uint16_t>(0x3000 + k);
}
uint8_t sharedSubindex(int k) {
    return static_cast<uint8_t>(k % 5);
}

bool isGuarding(const CanFrame& f) {
    return (f.id & 0x3FFFFF80) == 0x700 && (f.id & 0x7F) != 0;
}

using ObjectPointers = std::map<int, const ObjectInfo*>;

// Tracks through the decoder and, for every SDO frame, asks its node for an
// object the way a completed SDO transfer does: the dictionary is reached
// from this side under the store lock while the display side inserts too.
struct TrackingSide : FrameTracker {
    CANopenParser* parser = nullptr;
    ObjectPointers seen;  // written only under the store lock
    void track(int32_t index, CanFrame* frame) override {
        parser->track(index, frame);
        if ((frame->id & 0x780) == 0x600 && (frame->id & 0x7F) != 0) {
            const int k = index % kSharedKeys;
            NodeObject* object = parser->findNode(frame->port, frame->id & 0x7F)
                                     ->getObject(sharedIndex(k), sharedSubindex(k));
            seen[k] = object->info;
        }
    }
    void storeCleared() override { parser->storeCleared(); }
};

CanFrame randomFrame(std::mt19937& rng) {
    const uint8_t port = static_cast<uint8_t>(rng() % kPorts);
    const uint32_t node = 1 + rng() % 12;
    switch (rng() % 8) {
        case 0:
        case 1:
            return remoteFrame(0x700 + node, port);
        case 2:
        case 3:
            return dataFrame(0x700 + node, {static_cast<uint8_t>(rng() & 0x85)}, port);
        case 4:
            return dataFrame(0x080 + node, {0x10, 0x81, 0x11, 0, 0, 0, 0, 0}, port);
        case 5:
            return dataFrame(0x600 + node, {0x40, 0x00, 0x10, 0, 0, 0, 0, 0}, port);
        case 6:
            return dataFrame(0x000, {0x01, static_cast<uint8_t>(node)}, port);
        default:
            return dataFrame(0x181, {1, 2, 3}, port);
    }
}

// A link walk's result: a bounded list of strictly rising indexes.
bool walkIsSound(const wxArrayInt& related) {
    if (related.IsEmpty() || related.GetCount() > static_cast<size_t>(kCapacity)) return false;
    for (size_t i = 1; i < related.GetCount(); ++i)
        if (related[i] <= related[i - 1]) return false;
    return true;
}

TEST(CANopenConcurrency, TrackingDecodingAndClearsOverlap) {
    MessageStore store(kCapacity);
    CANopenParser parser(&store);
    TrackingSide tracking;
    tracking.parser = &parser;
    store.setTracker(&tracking);
    const size_t dictionaryBefore = objectDictionary().size();

    Barrier start(kReaders + kDecoders + 1);
    std::atomic<int> added{0};
    std::atomic<int> clears{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            std::mt19937 rng(100 + r);
            start.arriveAndWait();
            for (int i = 0; i < kFramesPerReader; ++i) {
                // However the threads are scheduled, at least one clear lands
                // between frames of the same run.
                if (i == kFramesPerReader / 4)
                    while (clears.load() == 0) std::this_thread::yield();
                store.add(randomFrame(rng));
                ++added;
            }
        });

    std::vector<ObjectPointers> decoderSeen(kDecoders);
    std::vector<std::map<int, CANopenNode*>> decoderNodes(kDecoders);
    std::vector<int> badWalks(kDecoders, 0), badSummaries(kDecoders, 0);
    for (int d = 0; d < kDecoders; ++d)
        threads.emplace_back([&, d] {
            std::mt19937 rng(200 + d);
            start.arriveAndWait();
            for (int i = 0; i < kDecodeRounds; ++i) {
                const uint8_t port = static_cast<uint8_t>(rng() % (kPorts + 2));
                const int node = 1 + static_cast<int>(rng() % 127);
                CanFrame emcy = dataFrame(0x080 + node, {0x31, 0x21, 0, 0, 0, 0, 0, 0}, port);
                if (parser.summary(emcy) != wxString::Format("EMCY.%d: Short circuit phase", node))
                    ++badSummaries[d];
                CanFrame guard = dataFrame(0x700 + node, {0x85}, port);
                std::unique_ptr<ParsedMessage> msg(parser.parseDetail(guard));

                CANopenNode* n = parser.findNode(port, node);
                decoderNodes[d][port * 128 + node] = n;
                const int k = static_cast<int>(rng() % kSharedKeys);
                decoderSeen[d][k] = n->dictionary->lookup(sharedIndex(k), sharedSubindex(k));
                if (n->objectName(sharedIndex(k), sharedSubindex(k)) != decoderSeen[d][k]->name)
                    ++badSummaries[d];

                wxArrayInt related;
                const int32_t last = store.lastIndex();
                parser.relatedMessages(last - static_cast<int32_t>(rng() % 50), related);
                if (!walkIsSound(related)) ++badWalks[d];
            }
        });

    // Clears land while the readers run, each after a few hundred new frames,
    // so that links from before a clear could reach frames after it; the
    // last one leaves fewer frames than the ring holds, so all that came
    // after it are checked below.
    start.arriveAndWait();
    while (added.load() < kClearsUntil) {
        while (store.lastIndex() < kFramesBetweenClears && added.load() < kClearsUntil)
            std::this_thread::yield();
        if (added.load() >= kClearsUntil) break;
        store.clear();
        ++clears;
    }
    for (auto& t : threads) t.join();
    EXPECT_GT(clears.load(), 0);
    store.setTracker(nullptr);

    for (int d = 0; d < kDecoders; ++d) {
        EXPECT_EQ(badWalks[d], 0);
        EXPECT_EQ(badSummaries[d], 0);
        // One node per port and id, whichever thread made it.
        for (const auto& [key, node] : decoderNodes[d])
            EXPECT_EQ(parser.findNode(key / 128, key % 128), node);
        // One dictionary entry per key, whichever thread inserted it.
        for (const auto& [k, info] : decoderSeen[d]) {
            EXPECT_EQ(objectDictionary().lookup(sharedIndex(k), sharedSubindex(k)), info);
            if (tracking.seen.count(k)) {
                EXPECT_EQ(tracking.seen[k], info);
            }
        }
    }
    EXPECT_LE(objectDictionary().size(), dictionaryBefore + kSharedKeys);

    // The links that survive: within the frames stored since the last
    // clear, every guarding link joins two frames of one port and node and
    // is answered by the link back; group starts follow the rule.
    int32_t first = 0, last = -1;
    ASSERT_GT(store.getRange(&first, &last), 0);
    std::map<int, int32_t> lastGuardSeen;
    int guardingFrames = 0;
    for (int32_t i = first; i <= last; ++i) {
        CanFrame f;
        ASSERT_TRUE(store.get(i, f));
        if (!isGuarding(f)) {
            if ((f.id & 0x780) != 0x600) {  // SDO frames are linked by their own tracker
                EXPECT_EQ(f.prev, -1);
                EXPECT_EQ(f.next, -1);
                EXPECT_EQ(f.links, 0u);
            }
            continue;
        }
        ++guardingFrames;
        lastGuardSeen[f.port * 128 + (f.id & 0x7F)] = i;
        CanFrame p;
        const bool hasPrev = store.get(f.prev, p);
        EXPECT_LT(f.prev, i);
        if (hasPrev) {
            EXPECT_EQ(p.port, f.port) << i;
            EXPECT_EQ(p.id & 0x7F, f.id & 0x7F) << i;
            EXPECT_EQ(p.next, i) << i;
        }
        // A data frame after a data frame starts a group; when the earlier
        // frame has since been overwritten, its type is unknown here.
        const bool groupStart = (f.links & LINK_GROUP_START) != 0;
        if (f.type() == FRAME_REMOTE) {
            EXPECT_TRUE(groupStart) << i;
        } else if (hasPrev) {
            EXPECT_EQ(groupStart, p.type() == FRAME_DATA) << i;
        } else if (f.prev == -1) {
            EXPECT_FALSE(groupStart) << i;  // the node's first guarding frame
        }
        CanFrame n;
        if (f.next != -1 && store.get(f.next, n)) {
            EXPECT_EQ(n.prev, i) << i;
            EXPECT_EQ(n.port, f.port) << i;
        }
        wxArrayInt related;
        parser.relatedMessages(i, related);
        EXPECT_TRUE(walkIsSound(related)) << i;
        EXPECT_NE(related.Index(i), wxNOT_FOUND) << i;
    }
    EXPECT_GT(guardingFrames, 500);
    for (const auto& [key, index] : lastGuardSeen)
        EXPECT_EQ(parser.findNode(key / 128, key % 128)->lastGuard, index);
}

}  // namespace
