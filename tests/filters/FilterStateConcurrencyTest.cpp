// Readers evaluate the filter in force at full speed while another thread
// replaces the expression and deletes and re-adds elements, as the filter
// dialog's OK, Apply, Delete and Add do. Every evaluation must give the
// answer of one state that was in force while it ran: never a mixture of an
// old tree with a new list, never a stale state, never freed memory (which
// the sanitizers would report).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "capture/DraveloError.h"
#include "filters/FilterParser.h"
#include "filters/FilterState.h"
#include "tests/support/Barrier.h"

namespace {

constexpr int kReaders = 4;
constexpr int kRounds = 3000;

const uint32_t kFrameIds[] = {0x101, 0x102, 0x103, 0x104, 0x105};
constexpr int kFrames = 5;

// One bit per frame: set when the frame passes.
using Answer = uint32_t;

Answer answerOf(const FrameFilter* filter) {
    Answer a = 0;
    for (int i = 0; i < kFrames; ++i) {
        CanFrame f;
        f.id = kFrameIds[i];
        if (!filter || filter->match(f)) a |= 1u << i;
    }
    return a;
}

ElementTable table(std::initializer_list<uint32_t> ids) {
    ElementTable t;
    for (uint32_t id : ids) t.append(ElementMask{0x7FF, id});
    return t;
}

// The changes of one round, applied in order; after change k the state is
// step k of the round. Each expression is parsed anew, against the list of
// that moment; one fails to parse, which leaves no filter in force.
struct Step {
    bool setsElements;
    ElementTable elements;   // when setsElements
    const char* expression;  // otherwise
};

const std::vector<Step>& round() {
    static const std::vector<Step> steps = {
        {true, table({0x101, 0x102, 0x103, 0x104}), nullptr},
        {false, {}, "B|D"},                             // 0x102, 0x104
        {true, table({0x102, 0x103, 0x104}), nullptr},  // delete A: B|D names 0x103 only
        {false, {}, "!A&(b|C)"},                        // 0x103, 0x104
        {true, table({0x102, 0x104}), nullptr},         // delete B: !A&(b|C) names 0x104 only
        {false, {}, "A|C"},                             // C undefined: no filter
        {true, table({0x102, 0x104, 0x105}), nullptr},  // add: still no filter
        {false, {}, "C&!a"},                            // 0x105
    };
    return steps;
}

// As the dialog does it: a failed parse leaves no filter in force.
void apply(FilterState& state, const Step& s) {
    if (s.setsElements) {
        state.setElements(s.elements);
        return;
    }
    try {
        state.setTree(FilterParser(state.elements()).parseFilter(s.expression));
    } catch (const DraveloError&) {
        state.setTree(nullptr);
    }
}

TEST(FilterStateConcurrency, EveryEvaluationSeesOneWholeStateInForce) {
    const auto& steps = round();
    const int perRound = static_cast<int>(steps.size());

    // The answer in force after each change, worked out on a single thread
    // for two rounds (from the second round on, the tree of the previous round
    // is still in force at its start). The states must be told apart by their
    // answers.
    std::vector<Answer> expected;
    {
        FilterState reference;
        for (int i = 0; i < 2; ++i) {
            for (const Step& s : steps) {
                apply(reference, s);
                expected.push_back(answerOf(reference.activeFilter().get()));
            }
        }
    }
    ASSERT_EQ(expected, (std::vector<Answer>{0x1F, 0x0A, 0x04, 0x0C, 0x08, 0x1F, 0x1F, 0x10,  //
                                             0x04, 0x0A, 0x04, 0x0C, 0x08, 0x1F, 0x1F, 0x10}));

    FilterState state;
    // Changes published so far.
    std::atomic<int64_t> changes{0};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int64_t> evaluations{0};
    std::atomic<int64_t> evaluationsAcrossAChange{0};
    Barrier start(kReaders + 1);

    // The answer in force after n changes; before any change there is no filter.
    auto answerAfter = [&](int64_t n) {
        if (n == 0) return Answer{0x1F};
        if (n <= perRound) return expected[static_cast<size_t>(n - 1)];
        return expected[static_cast<size_t>(perRound + (n - 1) % perRound)];
    };

    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            start.arriveAndWait();
            while (!done.load(std::memory_order_acquire)) {
                const int64_t before = changes.load(std::memory_order_acquire);
                const auto filter = state.activeFilter();
                const Answer got = answerOf(filter.get());
                const int64_t after = changes.load(std::memory_order_acquire);
                // The snapshot was taken after change `before` was published and
                // no later than the change after `after`.
                bool ok = false;
                for (int64_t n = before; n <= after + 1 && !ok; ++n) ok = answerAfter(n) == got;
                if (!ok) wrong.fetch_add(1);
                if (after != before) evaluationsAcrossAChange.fetch_add(1);
                evaluations.fetch_add(1);
            }
        });
    }

    start.arriveAndWait();
    for (int i = 0; i < kRounds; ++i) {
        for (const Step& s : steps) {
            apply(state, s);
            changes.fetch_add(1, std::memory_order_release);
        }
    }
    done.store(true, std::memory_order_release);
    for (auto& t : readers) t.join();

    EXPECT_EQ(wrong.load(), 0) << "of " << evaluations.load() << " evaluations";
    // The threads really overlapped: changes happened during evaluations.
    EXPECT_GT(evaluationsAcrossAChange.load(), 0);
    std::printf("%lld evaluations, %lld across a change, %d changes\n",
                static_cast<long long>(evaluations.load()),
                static_cast<long long>(evaluationsAcrossAChange.load()), kRounds * perRound);
}

}  // namespace
