// The writer follows the store while another thread adds frames and clears
// the store again and again: every frame stored is written once, in the
// order stored, clears notwithstanding. A stop in the middle of a pass still
// ends the file with the last frame stored before it. A writer that does not
// follow writes exactly what was stored when it was made, while another
// thread clears and refills.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "capture/LogLineFormat.h"
#include "capture/LogParserXRB.h"
#include "capture/LogProducer.h"
#include "capture/MessageStore.h"
#include "tests/support/Barrier.h"
#include "tests/support/TempDir.h"

namespace {

TEST(LogProducerConcurrency, FollowingAcrossClearsWritesEveryFrameOnceInOrder) {
    MessageStore store(400000);
    TempDir dir;
    const std::string path = dir.file("follow.log");
    uint32_t seq = 0;
    Barrier start(2);

    LogProducer writer(store, nullptr, path, true);
    std::thread adder([&] {
        std::mt19937 rng(99);
        start.arriveAndWait();
        for (uint32_t stretch = 0; stretch < 40; ++stretch) {
            const int n = std::uniform_int_distribution<int>(1, 6000)(rng);
            for (int i = 0; i < n; ++i) {
                CanFrame f;
                f.timestamp = seq++;
                f.id = stretch;
                store.add(f);
                if (i % 1000 == 999) std::this_thread::yield();
            }
            // Clears come between passes, during them, and several in one pause.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(rng)));
            if (stretch < 39) store.clear();
        }
    });
    start.arriveAndWait();
    adder.join();
    writer.stop();
    writer.wait();

    std::istringstream lines(readWholeFile(path));
    LogParserXRB parser;
    uint32_t expected = 0;
    for (std::string line; std::getline(lines, line); ++expected) {
        CanFrame f;
        ASSERT_TRUE(parser.parse(line, f)) << line;
        ASSERT_EQ(f.timestamp, expected) << "a frame is missing, doubled or out of order";
    }
    EXPECT_EQ(expected, seq) << "frames stored are missing from the file";
}

// A stop that arrives while a pass is copying still leaves every frame
// stored before it in the file: the capture's readers are stopped first, so
// whatever the store holds then is the end of the log.
TEST(LogProducerConcurrency, AStopDuringAPassStillWritesEverythingStoredBeforeIt) {
    TempDir dir;
    std::mt19937 rng(7);
    const int32_t capacity = 500000;
    for (int round = 0; round < 40; ++round) {
        MessageStore store(capacity);
        const std::string path = dir.file("stop.log");
        LogProducer writer(store, nullptr, path, true);
        const auto until =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(std::uniform_int_distribution<int>(10, 150)(rng));
        std::thread adder([&] {
            CanFrame f;
            while (std::chrono::steady_clock::now() < until && store.lastIndex() < capacity - 257) {
                for (int i = 0; i < 256; ++i, ++f.timestamp) store.add(f);
            }
        });
        adder.join();  // as Stop does: readers first, then the writer
        writer.stop();
        writer.wait();
        const std::string text = readWholeFile(path);
        const int64_t lines = std::count(text.begin(), text.end(), '\n');
        ASSERT_EQ(lines, store.getRange(nullptr, nullptr)) << "round " << round;
    }
}

// A frame whose line tells its sequence number apart from every other's.
CanFrame numberedFrame(uint32_t seq, uint32_t id) {
    CanFrame f;
    f.timestamp = seq;
    f.id = id;
    f.port = static_cast<uint8_t>(seq % 3);
    f.setLength(seq % 9);
    for (int i = 0; i < 8; ++i) f.data[i] = static_cast<uint8_t>(seq >> (i % 4 * 8));
    return f;
}

// The one-shot writer races a clear that comes at once or a few
// milliseconds later, followed by new frames: sometimes a few, sometimes
// more than the ring holds (so that the saved frames leave the ring before
// they are written), sometimes with a second clear. At Save the ring is
// sometimes still filling and sometimes has wrapped.
TEST(LogProducerConcurrency, AOneShotSaveWritesExactlyWhatWasStoredWhateverFollows) {
    TempDir dir;
    std::mt19937 rng(17);
    const int32_t capacity = 100000;
    for (int round = 0; round < 24; ++round) {
        MessageStore store(capacity);
        const uint32_t stored = std::uniform_int_distribution<uint32_t>(1, capacity * 3 / 2)(rng);
        std::string expected;
        char line[kMaxLogLineSize];
        for (uint32_t seq = 0; seq < stored; ++seq) {
            const CanFrame f = numberedFrame(seq, 0x100);
            store.add(f);
            if (seq + capacity >= stored) expected.append(line, formatLogLine(f, line));
        }
        const int delayUs = std::uniform_int_distribution<int>(0, 5000)(rng);
        const uint32_t added = round % 3 == 0
                                   ? capacity * 5 / 2
                                   : std::uniform_int_distribution<uint32_t>(0, 2000)(rng);
        const bool clearAgain = round % 4 == 1;
        Barrier start(2);
        std::thread other([&] {
            start.arriveAndWait();
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            store.clear();
            for (uint32_t i = 0; i < added; ++i) {
                store.add(numberedFrame(stored + i, 0x200));
                if (clearAgain && i == added / 2) store.clear();
            }
        });
        const std::string path = dir.file("once.log");
        auto writer = std::make_unique<LogProducer>(store, nullptr, path, false);
        start.arriveAndWait();
        writer->wait();
        other.join();
        const std::string saved = readWholeFile(path);
        ASSERT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::min<int64_t>(stored, capacity))
            << "round " << round << ": " << stored << " stored, cleared after " << delayUs
            << " us, then " << added << " added";
        ASSERT_TRUE(saved == expected) << "round " << round << ": the frames differ";
    }
}

}  // namespace
