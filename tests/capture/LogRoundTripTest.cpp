// A property over many random frames: what the writer writes, the reader
// reads back with every field that the format carries.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "capture/DraveloError.h"
#include "capture/EndOfFileException.h"
#include "capture/LogProducer.h"
#include "capture/LogReader.h"
#include "capture/MessageStore.h"
#include "tests/support/TempDir.h"

namespace {

CanFrame randomFrame(std::mt19937& rng) {
    // any(max) draws uniformly from 0 to max inclusive, so any(2) gives one of three types and
    // any(8) a length from 0 to 8.
    auto any = [&](uint32_t max) { return std::uniform_int_distribution<uint32_t>(0, max)(rng); };
    CanFrame f;
    f.setType(any(2));
    f.port = static_cast<uint8_t>(any(255));
    // Standard and extended identifiers, and now and then any word at all.
    const uint32_t kind = any(3);
    // Kind 0 (one draw in four) gives an 11-bit value, kind 1 a 29-bit value with bit 29 set, and
    // kinds 2 and 3 any 32-bit word.
    f.id = kind == 0 ? any(0x7FF) : kind == 1 ? (0x20000000 | any(0x1FFFFFFF)) : any(0xFFFFFFFF);
    // A quarter of the stamps are below 1000; the rest span the full 32 bits.
    f.timestamp = any(3) == 0 ? any(999) : any(0xFFFFFFFF);
    f.setLength(any(8));
    // All eight bytes are filled, also past the length, so the zeros the reader gives there are
    // checked below.
    for (auto& b : f.data) b = static_cast<uint8_t>(any(255));
    return f;
}

TEST(LogRoundTrip, WrittenFramesReadBackWithTheFieldsTheFormatCarries) {
    // A fixed seed makes a failing frame reproducible by its index.
    std::mt19937 rng(4242);
    constexpr int kFrames = 20000;
    // Capacity equals the frame count, so no frame is overwritten before the writer takes it.
    MessageStore store(kFrames);
    std::vector<CanFrame> written;
    for (int i = 0; i < kFrames; ++i) {
        written.push_back(randomFrame(rng));
        store.add(written.back());
    }
    TempDir dir;
    const std::string path = dir.file("round.log");
    {
        LogProducer writer(store, nullptr, path, false);
        writer.wait();
    }

    auto reader = LogReader::open(path, true);
    CanFrame got;
    size_t i = 0;
    try {
        for (;;) {
            // False is a line that gave no frame; the loop is left only through
            // EndOfFileException.
            if (!reader->getFrame(got)) continue;
            ASSERT_LT(i, written.size());
            const CanFrame& w = written[i++];
            ASSERT_EQ(got.type(), w.type()) << i;
            EXPECT_EQ(got.port, w.port) << i;
            EXPECT_EQ(got.timestamp, w.timestamp) << i;
            // Error frames carry only type, port and stamp, and their id and length read back as
            // 0.
            if (w.type() == FRAME_ERROR) {
                EXPECT_EQ(got.id, 0u) << i;
                EXPECT_EQ(got.length(), 0u) << i;
                continue;
            }
            EXPECT_EQ(got.id, w.id) << i;
            if (w.type() == FRAME_REMOTE) {
                EXPECT_EQ(got.length(), 0u) << i;
                continue;
            }
            ASSERT_EQ(got.length(), w.length()) << i;
            for (uint32_t b = 0; b < 8; ++b)
                EXPECT_EQ(got.data[b], b < w.length() ? w.data[b] : 0) << i << " byte " << b;
        }
    } catch (const EndOfFileException&) {
    }
    // Equal counts show that no frame was dropped or added.
    EXPECT_EQ(i, written.size());
}

}  // namespace
