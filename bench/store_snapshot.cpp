// How long a one-shot save holds the store lock, on a store of 2,000,000
// frames: the longest StoreSnapshot::take of a writer's batch (1,024 frames),
// and what a reader thread sees: the longest MessageStore::add while it adds
// at full speed alone, and while a one-shot LogProducer writes the stored
// frames, once with the store cleared 5 ms after Save, once without a clear,
// where every new frame pushes a saved one out of the full ring and the
// store keeps it aside. A reader must never wait long enough
// for a card port's receive queue to overflow (a frame every 47 us or more at
// 1 Mbit/s). Last, a live save of a reader adding at full speed while the
// store is cleared every 200 ms.
#include <unistd.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/LogProducer.h"
#include "capture/MessageStore.h"
#include "capture/StoreSnapshot.h"
#include "decoding/Parser.h"

namespace {

constexpr uint32_t kFrames = 2000000;
constexpr size_t kBatch = 1024;  // as the log writer takes them
using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void fill(MessageStore& store) {
    CanFrame f;
    f.setLength(8);
    for (uint32_t i = 0; i < kFrames; ++i) {
        f.timestamp = i;
        f.id = 0x180 + i % 64;
        store.add(f);
    }
}

void longestTake() {
    MessageStore store;
    fill(store);
    StoreSnapshot snapshot(store);
    std::unique_ptr<CanFrame[]> batch(new CanFrame[kBatch]);
    std::vector<Clock::duration> times;
    size_t taken = 0;
    for (;;) {
        const auto start = Clock::now();
        const size_t n = snapshot.take(batch.get(), kBatch);
        times.push_back(Clock::now() - start);
        if (n == 0) break;
        taken += n;
    }
    const Clock::duration longest = *std::max_element(times.begin(), times.end());
    auto median = times.begin() + static_cast<long>(times.size() / 2);
    std::nth_element(times.begin(), median, times.end());
    std::printf(
        "StoreSnapshot::take of %zu frames: longest %8.1f us, median %6.2f us (%zu frames)\n",
        kBatch, microseconds(longest), microseconds(*median), taken);
}

// Adds frames for the given time and reports the longest add and the
// 99.9th percentile.
struct AddTimes {
    double longestUs = 0;
    double p999Us = 0;
    size_t adds = 0;
};

AddTimes addFor(MessageStore& store, std::chrono::milliseconds period,
                const std::atomic<bool>* stop) {
    std::vector<Clock::duration> times;
    times.reserve(40000000);
    CanFrame f;
    f.setLength(8);
    const auto until = Clock::now() + period;
    for (uint32_t i = 0;; ++i) {
        if ((i & 255) == 0 && (Clock::now() >= until || (stop && stop->load()))) break;
        f.timestamp = i;
        const auto start = Clock::now();
        store.add(f);
        times.push_back(Clock::now() - start);
    }
    AddTimes result;
    result.adds = times.size();
    if (times.empty()) return result;
    auto p = times.begin() + static_cast<long>(times.size() * 999 / 1000);
    std::nth_element(times.begin(), p, times.end());
    result.p999Us = microseconds(*p);
    result.longestUs = microseconds(*std::max_element(times.begin(), times.end()));
    return result;
}

void print(const char* what, const AddTimes& t) {
    std::printf("%-58s longest %8.1f us, 99.9%% %6.2f us (%zu adds)\n", what, t.longestUs, t.p999Us,
                t.adds);
}

void readerAlone() {
    MessageStore store;
    Parser plain;
    store.setTracker(&plain);
    fill(store);
    print("MessageStore::add, reader alone",
          addFor(store, std::chrono::milliseconds(1500), nullptr));
}

void readerDuringOneShotSave(const std::string& dir, bool clear) {
    MessageStore store;
    Parser plain;
    store.setTracker(&plain);
    fill(store);
    std::atomic<bool> done{false};
    AddTimes times;
    const auto start = Clock::now();
    LogProducer writer(store, nullptr, dir + "/saved.log", false);
    std::thread clearer([&] {
        if (!clear) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto before = Clock::now();
        store.clear();
        std::printf("MessageStore::clear during the save: %.1f us\n",
                    microseconds(Clock::now() - before));
    });
    std::thread reader([&] { times = addFor(store, std::chrono::seconds(30), &done); });
    writer.wait();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done = true;
    reader.join();
    clearer.join();
    print(clear ? "MessageStore::add while a one-shot save runs across a clear"
                : "MessageStore::add while a one-shot save runs, ring full",
          times);
    std::printf("the save of %u frames took %.3f s\n", kFrames, seconds);
}

// A save of a running capture: a reader adds at full speed for two seconds
// while the store is cleared every 200 ms, then Stop. Every frame stored
// goes into the file; the figures are the reader's add times, how long the
// save took to end after the stop and what it wrote.
void readerDuringLiveSaveWithClears(const std::string& dir) {
    MessageStore store;
    Parser plain;
    store.setTracker(&plain);
    const std::string path = dir + "/live.log";
    auto writer = std::make_unique<LogProducer>(store, nullptr, path, true);
    std::atomic<bool> done{false};
    std::thread clearer([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!done) store.clear();
        }
    });
    const AddTimes times = addFor(store, std::chrono::milliseconds(2000), nullptr);
    done = true;
    clearer.join();
    const auto stopped = Clock::now();
    writer->stop();
    writer->wait();
    const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
    writer.reset();
    size_t lines = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            lines += static_cast<size_t>(std::count(buffer, buffer + n, '\n'));
        std::fclose(f);
    }
    print("MessageStore::add while a live save runs, cleared every 200 ms", times);
    std::printf("the live save ended %.3f s after the stop, %zu of %zu frames in the file\n",
                seconds, lines, times.adds);
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer library(argc, argv);
    char pattern[] = "/tmp/dravelo-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    longestTake();
    readerAlone();
    readerDuringOneShotSave(dir, true);
    readerDuringOneShotSave(dir, false);
    readerDuringLiveSaveWithClears(dir);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
