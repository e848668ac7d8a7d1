// SDO tracking on reader threads while the display side decodes the stored
// SDO frames (block segments read the frame before them from the store) and
// walks their links. Run under ThreadSanitizer; the links and the decoded
// texts are checked too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "capture/MessageStore.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/decoding/CANopenTestSupport.h"
#include "tests/support/Barrier.h"

using namespace canopen_test;

namespace {

constexpr int kReaders = 3;
constexpr int kDecoders = 2;
constexpr int kTransfers = 60;
constexpr int32_t kCapacity = 4096;

// One block download and one segmented upload of a reader's own node.
void addTransfers(MessageStore& store, int node) {
    const uint32_t c = 0x600 + node, s = 0x580 + node;
    for (int k = 0; k < kTransfers; ++k) {
        store.add(dataFrame(c, {0xC6, 0x00, 0x20, 0x00, 70, 0, 0, 0}));
        store.add(dataFrame(s, {0xA4, 0x00, 0x20, 0x00, 10, 0, 0, 0}));
        for (uint8_t seq = 1; seq <= 10; ++seq)
            store.add(dataFrame(
                c, {static_cast<uint8_t>(seq | (seq == 10 ? 0x80 : 0)), 1, 2, 3, 4, 5, 6, 7}));
        store.add(dataFrame(s, {0xA2, 10, 10, 0, 0, 0, 0, 0}));
        store.add(dataFrame(c, {0xC1, 0x34, 0x12, 0, 0, 0, 0, 0}));
        store.add(dataFrame(s, {0xA1, 0, 0, 0, 0, 0, 0, 0}));
        store.add(dataFrame(c, {0x40, 0x08, 0x10, 0x00, 0, 0, 0, 0}));
        store.add(dataFrame(s, {0x41, 0x08, 0x10, 0x00, 14, 0, 0, 0}));
        for (uint8_t t = 0; t < 2; ++t) {
            store.add(dataFrame(c, {static_cast<uint8_t>(0x60 | (t << 4)), 0, 0, 0, 0, 0, 0, 0}));
            store.add(dataFrame(s, {static_cast<uint8_t>((t << 4) | t), 1, 2, 3, 4, 5, 6, 7}));
        }
    }
}

TEST(SdoConcurrency, TrackingAndDisplayDecodingOverlap) {
    MessageStore store(kCapacity);
    CANopenParser parser(&store);
    store.setTracker(&parser);

    Barrier start(kReaders + kDecoders);
    std::atomic<int> readersLeft{kReaders};
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            start.arriveAndWait();
            addTransfers(store, 1 + r);
            --readersLeft;
        });
    std::vector<int> badRows(kDecoders, 0), badWalks(kDecoders, 0), decoded(kDecoders, 0);
    for (int d = 0; d < kDecoders; ++d)
        threads.emplace_back([&, d] {
            start.arriveAndWait();
            // Keeps decoding while readers add, and at least until a pass has
            // decoded something, however the threads are scheduled.
            while (readersLeft.load() > 0 || decoded[d] == 0) {
                const int32_t last = store.lastIndex();
                for (int32_t i = last; i >= 0 && i > last - 40; --i) {
                    CanFrame f;
                    if (!store.get(i, f)) continue;
                    CanFrame row = f;
                    const std::string summary = parser.summary(row).ToStdString();
                    std::unique_ptr<ParsedMessage> msg(parser.parseDetail(f));
                    ++decoded[d];
                    if (summary.rfind("SDO", 0) != 0 || !msg->getFrag(1, 0)) ++badRows[d];
                    wxArrayInt related;
                    parser.relatedMessages(i, related);
                    if (related.Index(i) == wxNOT_FOUND) ++badWalks[d];
                }
            }
        });
    for (auto& t : threads) t.join();
    store.setTracker(nullptr);

    for (int d = 0; d < kDecoders; ++d) {
        EXPECT_EQ(badRows[d], 0);
        EXPECT_EQ(badWalks[d], 0);
        EXPECT_GT(decoded[d], 0);
    }
    // Each node's chain is whole and mutual, and every block segment (as
    // tracking marked it) decodes as one with the right number.
    int32_t first = 0, last = -1;
    store.getRange(&first, &last);
    int segments = 0;
    for (int32_t i = first; i <= last; ++i) {
        CanFrame f;
        ASSERT_TRUE(store.get(i, f));
        CanFrame n;
        if (f.next != -1 && store.get(f.next, n)) {
            EXPECT_EQ(n.prev, i);
            EXPECT_EQ(n.id & 0x7F, f.id & 0x7F);
        }
        EXPECT_EQ(f.links & LINK_OUT_OF_STEP, 0u) << i;
        const uint8_t b = f.data[0];
        if ((f.links & LINK_BLOCK_DOWNLOAD) && (f.id & 0x780) == 0x600 && b >= 1 && b <= 0x8A &&
            (b & 0x7F) <= 10 && b != 0x80) {
            CanFrame copy = f;
            EXPECT_EQ(parser.summary(copy).ToStdString(), "SDO->" + std::to_string(f.id & 0x7F) +
                                                              ": block download data segment " +
                                                              std::to_string(b & 0x7F));
            ++segments;
        }
    }
    EXPECT_GT(segments, 100);
}

}  // namespace
