// MessageStore::add with the plain decoder as tracker and a listener that
// only records the change (as the message list's does), from 1 and 8 writer
// threads. Prints frames per second.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <atomic>

#include "capture/MessageStore.h"
#include "capture/StoreListener.h"
#include "decoding/Parser.h"

namespace {

struct DirtyListener : StoreListener {
    std::atomic<int32_t> last{-1};
    void storeChanged(int32_t, int32_t l, int32_t) override {
        last.store(l, std::memory_order_relaxed);
    }
};

MessageStore* sharedStore = nullptr;
Parser* sharedParser = nullptr;
DirtyListener* sharedListener = nullptr;

void BM_StoreAdd(benchmark::State& state) {
    if (state.thread_index() == 0) {
        sharedStore = new MessageStore();
        sharedParser = new Parser();
        sharedListener = new DirtyListener();
        sharedStore->setTracker(sharedParser);
        sharedStore->setListener(sharedListener);
    }
    CanFrame frame;
    frame.setLength(8);
    frame.id = 0x180 + state.thread_index();
    uint32_t seq = 0;
    for (auto _ : state) {
        frame.timestamp = seq++;
        sharedStore->add(frame);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        delete sharedListener;
        delete sharedStore;
        delete sharedParser;
    }
}
BENCHMARK(BM_StoreAdd)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
