#pragma once

#include <wx/string.h>

#include <memory>
#include <string>

#include "filters/FilterElementList.h"
#include "filters/FilterLogic.h"

// Turns filter expression text into a tree. Grammar:
//   expression := primary [ ('&' | '|') expression ]
//   primary    := '!' primary | '(' expression ')' | letter
// The two operators have equal precedence and group to the right
// ("A&B|C" is A&(B|C)); '!' binds to the primary right after it. White space
// may stand before any primary, before an operator and at the end.
// Letters are checked against the element list at parse time only.
// Every error is a DraveloError with code 16; no tree results from it.
class FilterParser {
public:
    // Deeper nesting of '!' and parentheses than anyone types is refused, so
    // that neither the parser nor an evaluation can exhaust the stack. A chain
    // of operators is no nesting: it is parsed in a loop, and the tree walks
    // it in a loop too, however long it is.
    static constexpr int kMaxDepth = 200;

    explicit FilterParser(const FilterElementList& elements) : elements(elements) {}

    // The whole text; empty or blank text gives the tree that passes all.
    std::unique_ptr<FilterLogic> parseFilter(const wxString& text) const;
    // One expression that must fill the text.
    std::unique_ptr<FilterLogic> parseExpression(const wxString& text) const;
    // The primary at the start of the text; node receives it (null on error).
    // Returns the text after it.
    wxString parsePrimary(const wxString& text, std::unique_ptr<FilterLogic>* node) const;

private:
    std::unique_ptr<FilterLogic> expression(const std::wstring& text, size_t begin, size_t end,
                                            int depth) const;
    size_t primary(const std::wstring& text, size_t begin, size_t end,
                   std::unique_ptr<FilterLogic>* node, int depth) const;
    size_t group(const std::wstring& text, size_t begin, size_t end,
                 std::unique_ptr<FilterLogic>* node, int depth) const;

    const FilterElementList& elements;
};
