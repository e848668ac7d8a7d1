// Long expressions: a chain of operators of any length within the longest
// text the program takes parses, matches like a plain reference and is
// deleted on a small stack; nesting ('!' and parentheses) is what the depth
// bound counts.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "capture/DraveloError.h"
#include "filters/ElementTable.h"
#include "filters/FilterParser.h"

namespace {

// The longest single argument the command line hands over (the dialog's
// field holds less).
constexpr size_t kLongestText = 128 * 1024;
constexpr int kElements = 5;  // A to E; identifier bit k is element k

ElementTable bitElements() {
    ElementTable table;
    for (int k = 0; k < kElements; ++k) table.append(ElementMask{1u << k, 1u << k});
    return table;
}

// A chain of terms such as "!c" joined by operators, and what it means.
struct Chain {
    std::string text;
    std::vector<int> letters;
    std::vector<bool> negated;
    std::string operators;

    // Right grouping: t0 op0 (t1 op1 (... tn)).
    bool reference(uint32_t id) const {
        auto term = [&](size_t i) { return ((id >> letters[i]) & 1) != negated[i]; };
        bool value = term(letters.size() - 1);
        for (size_t i = operators.size(); i-- > 0;)
            value = operators[i] == '&' ? term(i) && value : term(i) || value;
        return value;
    }
};

Chain makeChain(const std::string& ops, bool nots, bool blanks, size_t maxLength, unsigned seed) {
    std::mt19937 random(seed);
    Chain c;
    for (;;) {
        const int letter = static_cast<int>(random() % kElements);
        const bool negated = nots && random() % 3 == 0;
        std::string term =
            (negated ? "!" : "") + std::string(1, char((random() % 2 ? 'a' : 'A') + letter));
        const char op = ops[random() % ops.size()];
        const std::string joint = blanks ? std::string(" ") + op + " " : std::string(1, op);
        if (c.text.size() + term.size() + joint.size() + 1 > maxLength) {
            c.text += term;
            c.letters.push_back(letter);
            c.negated.push_back(negated);
            return c;
        }
        c.text += term + joint;
        c.letters.push_back(letter);
        c.negated.push_back(negated);
        c.operators += op;
    }
}

// Runs work on a thread whose stack is far smaller than any recursion along
// a long chain would need: a recursion there crashes the test.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    auto* job = new std::function<void()>(work);
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      std::unique_ptr<std::function<void()>> own(
                          static_cast<std::function<void()>*>(arg));
                      (*own)();
                      return nullptr;
                  },
                  job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(FilterChain, ChainsOfAnyLengthMatchTheReference) {
    const struct {
        const char* ops;
        bool nots, blanks;
        size_t length;
    } cases[] = {
        {"|", false, false, 403},  // 202 terms, refused once as too deep
        {"&", false, false, 403},          {"|", false, false, kLongestText},
        {"&", false, false, kLongestText}, {"&|", false, false, kLongestText},
        {"&|", true, true, kLongestText},  {"&||||", true, false, 5000},
        {"&&&&|", true, false, 5000},
    };
    const ElementTable elements = bitElements();
    unsigned seed = 1;
    for (const auto& c : cases) {
        const Chain chain = makeChain(c.ops, c.nots, c.blanks, c.length, seed++);
        SCOPED_TRACE(std::string("operators ") + c.ops + ", " + std::to_string(chain.text.size()) +
                     " characters: " + chain.text.substr(0, 40));
        ASSERT_LE(chain.text.size(), c.length);
        std::vector<bool> got, error;
        std::string refusal;
        onSmallStack([&] {
            try {
                FilterParser parser(elements);
                std::unique_ptr<FilterLogic> tree = parser.parseFilter(chain.text);
                for (uint32_t id = 0; id < (1u << kElements); ++id) {
                    CanFrame frame;
                    frame.id = id;
                    got.push_back(tree->match(&frame, elements));
                }
            } catch (const DraveloError& e) {
                refusal = e.message().utf8_string();
            }
        });
        ASSERT_EQ(refusal, "");
        ASSERT_EQ(got.size(), 1u << kElements);
        for (uint32_t id = 0; id < (1u << kElements); ++id)
            EXPECT_EQ(got[id], chain.reference(id)) << "identifier " << id;
    }
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(FilterChain, NestingIsBoundedAtTwoHundredLevels) {
    const std::string tooDeep = "Error parsing filter string: nested deeper than 200 levels";
    const std::string chain = repeat("B|", 1000);
    const struct {
        std::string text;  // means A, or with the chain of B's A or B
        std::string error;
    } cases[] = {
        {repeat("(", 200) + "A" + repeat(")", 200), ""},
        {repeat("(", 201) + "A" + repeat(")", 201), tooDeep},
        {repeat("!", 200) + "A", ""},
        {repeat("!", 201) + "A", tooDeep},
        {repeat("!(", 100) + "A" + repeat(")", 100), ""},
        {repeat("!(", 100) + "!A" + repeat(")", 100), tooDeep},
        // a chain adds no level, before or inside the nesting
        {chain + repeat("(", 200) + "A" + repeat(")", 200), ""},
        {chain + repeat("(", 201) + "A" + repeat(")", 201), tooDeep},
        {repeat("(", 200) + chain + "A" + repeat(")", 200), ""},
        {chain + repeat("!", 200) + "A", ""},
        {chain + repeat("!", 201) + "A", tooDeep},
    };
    const ElementTable elements = bitElements();
    FilterParser parser(elements);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60) + "... (" + std::to_string(c.text.size()) + ")");
        try {
            const std::unique_ptr<FilterLogic> tree = parser.parseFilter(c.text);
            EXPECT_EQ(c.error, "");
            const bool withChain = c.text.find('|') != std::string::npos;
            for (uint32_t id = 0; id < 4; ++id) {
                CanFrame frame;
                frame.id = id;
                const bool a = id & 1, b = id & 2;
                EXPECT_EQ(tree->match(&frame, elements), withChain ? a || b : a) << id;
            }
        } catch (const DraveloError& e) {
            EXPECT_EQ(e.getCode(), 16);
            EXPECT_EQ(e.message().utf8_string(), c.error);
        }
    }
}

}  // namespace
