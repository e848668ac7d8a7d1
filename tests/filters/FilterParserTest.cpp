// The filter expression language, case by case: which frames an expression
// lets through, or the exact error it is refused with.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/DraveloError.h"
#include "filters/ElementTable.h"
#include "filters/FilterParser.h"

namespace {

// Element k tests identifier bit k, so a frame with identifier n matches
// exactly the elements whose bits are set in n: identifiers 0..7 cover every
// combination of A, B and C.
ElementTable bitElements(int count) {
    ElementTable table;
    for (int k = 0; k < count; ++k) table.append(ElementMask{1u << k, 1u << k});
    return table;
}

std::vector<int> passingIds(const FilterLogic& tree, const ElementTable& elements) {
    std::vector<int> ids;
    for (int id = 0; id < 8; ++id) {
        CanFrame frame;
        frame.id = static_cast<uint32_t>(id);
        if (tree.match(&frame, elements)) ids.push_back(id);
    }
    return ids;
}

const std::vector<int> kAll{0, 1, 2, 3, 4, 5, 6, 7};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Case {
    std::string text;
    int elements;
    std::vector<int> passes;  // when error is empty
    std::string error;
};

// Frames are identifiers 0..7; A = bit 0, B = bit 1, C = bit 2.
const std::vector<Case> kCases = {
    // empty and blank text: the one-node tree that passes everything
    {"", 3, kAll, ""},
    {" \t\r\n\v\f", 3, kAll, ""},
    // single letters, both cases, blanks anywhere between tokens
    {"A", 3, {1, 3, 5, 7}, ""},
    {"a", 3, {1, 3, 5, 7}, ""},
    {"  C  ", 3, {4, 5, 6, 7}, ""},
    {"A | b", 3, {1, 2, 3, 5, 6, 7}, ""},
    {"A|B", 3, {1, 2, 3, 5, 6, 7}, ""},
    {"\tA\n&\rB\f", 3, {3, 7}, ""},
    // equal precedence, grouping to the right
    {"A&B|C", 3, {3, 5, 7}, ""},          // A & (B | C)
    {"A|B&C", 3, {1, 3, 5, 6, 7}, ""},    // A | (B & C)
    {"(A&B)|C", 3, {3, 4, 5, 6, 7}, ""},  // parentheses give the other grouping
    {"A&B&C", 3, {7}, ""},
    {"A|B|C", 3, {1, 2, 3, 4, 5, 6, 7}, ""},
    // '!' binds to the primary right after it
    {"!A&B", 3, {2, 6}, ""},
    {"!(A&B)", 3, {0, 1, 2, 4, 5, 6}, ""},
    {"!!A", 3, {1, 3, 5, 7}, ""},
    {"! ! a", 3, {1, 3, 5, 7}, ""},
    {"(A|B)&!C", 3, {1, 2, 3}, ""},
    {"((((A))))", 3, {1, 3, 5, 7}, ""},
    {"( A )", 3, {1, 3, 5, 7}, ""},
    {"t", 20, {}, ""},  // the twentieth element: bit 19, set in none of 0..7
    {"!T", 20, kAll, ""},
    // an expression nested exactly as deep as allowed still parses
    {repeat("!", 200) + "A", 3, {1, 3, 5, 7}, ""},
    {"A" + repeat("&A", 200), 3, {1, 3, 5, 7}, ""},
    {repeat("(", 200) + "A" + repeat(")", 200), 3, {1, 3, 5, 7}, ""},
    // errors, with their texts exactly
    {"AB", 3, {}, "Unknown opperator in string: B"},
    {"A)", 3, {}, "Unknown opperator in string: )"},
    {"(A))", 3, {}, "Unknown opperator in string: )"},
    {"(A)(B)", 3, {}, "Unknown opperator in string: ("},
    {"A & (B|C) x", 3, {}, "Unknown opperator in string: x"},
    {"A&", 3, {}, "Error parsing filter (empty string)."},
    {"A|   ", 3, {}, "Error parsing filter (empty string)."},
    {"()", 3, {}, "Error parsing filter (empty string)."},
    {"( )", 3, {}, "Error parsing filter (empty string)."},
    {"A&()", 3, {}, "Error parsing filter (empty string)."},
    {"!", 3, {}, "Error parsing filter string"},
    {"A & !  ", 3, {}, "Error parsing filter string"},
    {"(!)", 3, {}, "Error parsing filter string"},
    {"(A", 3, {}, "Error parsing filter string: Unbalanced parenthesis"},
    {"(", 3, {}, "Error parsing filter string: Unbalanced parenthesis"},
    {"((A)", 3, {}, "Error parsing filter string: Unbalanced parenthesis"},
    {"A|(B&(C)", 3, {}, "Error parsing filter string: Unbalanced parenthesis"},
    {"A&&B", 3, {}, "Error parsing filter string at: &B"},
    {"1", 3, {}, "Error parsing filter string at: 1"},
    {")A", 3, {}, "Error parsing filter string at: )A"},
    {"A|\xc3\xa9 B", 3, {}, "Error parsing filter string at: \xc3\xa9 B"},
    // inside parentheses the error shows only the text up to the closing one
    {"(A&&B)|C", 3, {}, "Error parsing filter string at: &B"},
    {"C", 2, {}, "Undefined filter element (C) in string"},
    {"c", 2, {}, "Undefined filter element (c) in string"},
    {"A|!(B&c)", 2, {}, "Undefined filter element (c) in string"},
    {"U", 20, {}, "Undefined filter element (U) in string"},
    {"z", 20, {}, "Undefined filter element (z) in string"},
    {"A", 0, {}, "Undefined filter element (A) in string"},
    // the first error found ends the parse
    {"C&&", 2, {}, "Undefined filter element (C) in string"},
    // nesting beyond the bound is refused, never a stack overflow
    {repeat("!", 201) + "A", 3, {}, "Error parsing filter string: nested deeper than 200 levels"},
    {repeat("(", 201) + "A" + repeat(")", 201),
     3,
     {},
     "Error parsing filter string: nested deeper than 200 levels"},
    {repeat("!", 100000) + "A",
     3,
     {},
     "Error parsing filter string: nested deeper than 200 levels"},
    {repeat("(", 100000), 3, {}, "Error parsing filter string: Unbalanced parenthesis"},
};

TEST(FilterParser, ExpressionsPassTheirFramesOrFailWithTheirText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("expression '" + c.text.substr(0, 60) + "', " + std::to_string(c.elements) +
                     " elements");
        const ElementTable elements = bitElements(c.elements);
        FilterParser parser(elements);
        const wxString text = wxString::FromUTF8(c.text);
        if (c.error.empty()) {
            std::unique_ptr<FilterLogic> tree = parser.parseFilter(text);
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(passingIds(*tree, elements), c.passes);
        } else {
            try {
                parser.parseFilter(text);
                ADD_FAILURE() << "parsed, expected: " << c.error;
            } catch (const DraveloError& e) {
                EXPECT_EQ(e.getCode(), 16);
                EXPECT_EQ(e.message().utf8_string(), c.error);
            }
        }
    }
}

std::string errorOf(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.getCode(), 16);
        return e.message().utf8_string();
    }
    return "(no error)";
}

// The two inner operations as the dialog exposes them: parseExpression does
// not trim the end and must fill its text; parsePrimary hands back the rest.
TEST(FilterParser, InnerOperationsParseAPartOfTheText) {
    const ElementTable elements = bitElements(3);
    FilterParser parser(elements);

    EXPECT_EQ(errorOf([&] { parser.parseExpression(""); }), "Error parsing filter (empty string).");
    EXPECT_EQ(passingIds(*parser.parseExpression("  B  "), elements),
              (std::vector<int>{2, 3, 6, 7}));

    std::unique_ptr<FilterLogic> node;
    EXPECT_EQ(parser.parsePrimary(" !A | B", &node), " | B");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(passingIds(*node, elements), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(parser.parsePrimary("(B)C", &node), "C");
    EXPECT_EQ(passingIds(*node, elements), (std::vector<int>{2, 3, 6, 7}));

    // A failed primary leaves no node behind, even one from an earlier call.
    EXPECT_EQ(errorOf([&] { parser.parsePrimary("&A", &node); }),
              "Error parsing filter string at: &A");
    EXPECT_EQ(node, nullptr);
}

// A reference names a position, not an element: it is resolved against the
// list handed to each evaluation.
TEST(FilterParser, LettersResolveAgainstTheListOfTheMoment) {
    ElementTable elements;
    for (uint32_t id : {0x100u, 0x200u, 0x300u}) elements.append(ElementMask{0x7FF, id});
    FilterParser parser(elements);
    const std::unique_ptr<FilterLogic> tree = parser.parseFilter("B");

    CanFrame formerB, formerC;
    formerB.id = 0x200;
    formerC.id = 0x300;
    EXPECT_TRUE(tree->match(&formerB, elements));

    elements.remove(0);  // A goes; B now names the former C
    EXPECT_FALSE(tree->match(&formerB, elements));
    EXPECT_TRUE(tree->match(&formerC, elements));

    elements.remove(0);  // only one element left: B names nothing
    EXPECT_FALSE(tree->match(&formerB, elements));
    EXPECT_FALSE(tree->match(&formerC, elements));
    // A new parse checks the list of now.
    EXPECT_EQ(errorOf([&] { parser.parseFilter("B"); }), "Undefined filter element (B) in string");
}

}  // namespace
