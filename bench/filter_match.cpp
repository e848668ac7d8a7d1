// Evaluating the filter in force for one frame, as a reader does for every
// frame it reads: take the snapshot, match. The expression uses all 20
// elements; frames are spread so that both operators are decided at
// different depths. Prints frames per second, for 1 and 8 reader threads.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <vector>

#include "filters/FilterParser.h"
#include "filters/FilterState.h"

namespace {

const char* const kExpression = "(A|B|C|D|E)&!(F|G|H|I|J) | (K&L) | !(M|N|O|P|Q) & (R|S|T)";

FilterState* sharedState() {
    static FilterState* state = [] {
        auto* s = new FilterState;
        ElementTable table;
        for (int i = 0; i < kFilterElementCapacity; ++i)
            table.append(ElementMask{0x7FF, static_cast<uint32_t>(0x100 + i)});
        s->setElements(table);
        s->setTree(FilterParser(s->elements()).parseFilter(kExpression));
        return s;
    }();
    return state;
}

std::vector<CanFrame> frames() {
    std::vector<CanFrame> out(64);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].id = static_cast<uint32_t>(0x100 + (i * 7) % 24);
        out[i].setLength(8);
    }
    return out;
}

// The snapshot taken once: the cost of the tree alone.
void BM_TreeMatch(benchmark::State& state) {
    const auto filter = sharedState()->activeFilter();
    const auto input = frames();
    size_t i = 0, passed = 0;
    for (auto _ : state) {
        passed += filter->match(input[i]);
        i = (i + 1) % input.size();
    }
    benchmark::DoNotOptimize(passed);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TreeMatch);

// The snapshot taken per frame, as readers do.
void BM_ReaderMatch(benchmark::State& state) {
    FilterState* source = sharedState();
    const auto input = frames();
    size_t i = 0, passed = 0;
    for (auto _ : state) {
        const auto filter = source->activeFilter();
        passed += !filter || filter->match(input[i]);
        i = (i + 1) % input.size();
    }
    benchmark::DoNotOptimize(passed);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReaderMatch)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
