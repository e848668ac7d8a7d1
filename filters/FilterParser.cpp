/*
 * Builds a FilterLogic tree from filter text by recursive descent: expression reads a chain of
 * primaries joined by '|' or '&', primary reads a '!', a parenthesised group or an element letter,
 * and group finds the matching parenthesis and hands its inside back to expression. Each '!' and
 * each parenthesis adds one to the depth, which is checked against kMaxDepth. Letters are checked
 * against the elements member at parse time. Every error ends the parse by throwing a DraveloError
 * with code 16.
 */
#include "filters/FilterParser.h"

#include <vector>

#include "capture/DraveloError.h"

namespace {

constexpr int kFilterErrorCode = 16;

// The characters the toolkit's trimming removes.
bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

size_t skipBlanks(const std::wstring& text, size_t pos, size_t end) {
    while (pos < end && isBlank(text[pos])) ++pos;
    return pos;
}

[[noreturn]] void fail(const wxString& message) {
    throw DraveloError(kFilterErrorCode, message);
}

void checkDepth(int depth) {
    if (depth > FilterParser::kMaxDepth)
        fail(wxString::Format("Error parsing filter string: nested deeper than %d levels",
                              FilterParser::kMaxDepth));
}

wxString piece(const std::wstring& text, size_t begin, size_t end) {
    return wxString(text.substr(begin, end - begin));
}

}  // namespace

std::unique_ptr<FilterLogic> FilterParser::parseFilter(const wxString& text) const {
    const std::wstring s = text.ToStdWstring();
    size_t end = s.size();
    while (end > 0 && isBlank(s[end - 1])) --end;
    // Text that is empty or all blanks gives the plain node that passes every frame;
    // parseExpression instead rejects such text as an empty string.
    if (end == 0) return std::make_unique<FilterLogic>();
    return expression(s, 0, end, 0);
}

std::unique_ptr<FilterLogic> FilterParser::parseExpression(const wxString& text) const {
    const std::wstring s = text.ToStdWstring();
    return expression(s, 0, s.size(), 0);
}

wxString FilterParser::parsePrimary(const wxString& text,
                                    std::unique_ptr<FilterLogic>* node) const {
    const std::wstring s = text.ToStdWstring();
    // The text after the primary is returned as it stands, blanks included.
    const size_t rest = primary(s, 0, s.size(), node, 0);
    return piece(s, rest, s.size());
}

// A chain "p1 op1 p2 op2 ... pn" is read in a loop, all of it at the same
// depth. The operators group to the right (p1 op1 (p2 op2 (... pn))), so the
// tree is built from the last primary back; the first error found in reading
// order still ends the parse.
std::unique_ptr<FilterLogic> FilterParser::expression(const std::wstring& text, size_t begin,
                                                      size_t end, int depth) const {
    checkDepth(depth);
    std::vector<std::unique_ptr<FilterLogic>> operands;
    std::vector<wchar_t> operators;
    size_t pos = begin;
    for (;;) {
        pos = skipBlanks(text, pos, end);
        // Reached on empty text and after a trailing operator, as in "A&".
        if (pos == end) fail("Error parsing filter (empty string).");
        std::unique_ptr<FilterLogic> operand;
        pos = skipBlanks(text, primary(text, pos, end, &operand, depth), end);
        operands.push_back(std::move(operand));
        if (pos == end) break;
        const wchar_t op = text[pos];
        if (op != L'|' && op != L'&')
            fail(wxString("Unknown opperator in string: ") + wxUniChar(op));
        operators.push_back(op);
        ++pos;
    }
    // For "A&B|C", operands A, B, C and operators &, | give OR(B, C) first, then AND(A, OR(B, C)).
    std::unique_ptr<FilterLogic> tree = std::move(operands.back());
    for (size_t i = operators.size(); i-- > 0;) {
        if (operators[i] == L'|')
            tree = std::make_unique<FilterOR>(std::move(operands[i]), std::move(tree));
        else
            tree = std::make_unique<FilterAND>(std::move(operands[i]), std::move(tree));
    }
    return tree;
}

size_t FilterParser::primary(const std::wstring& text, size_t begin, size_t end,
                             std::unique_ptr<FilterLogic>* node, int depth) const {
    // Cleared first, so that when parsing throws, the caller's pointer holds no earlier tree.
    node->reset();
    checkDepth(depth);
    begin = skipBlanks(text, begin, end);
    if (begin == end) fail("Error parsing filter string");
    const wchar_t c = text[begin];
    if (c == L'!') {
        std::unique_ptr<FilterLogic> child;
        const size_t rest = primary(text, begin + 1, end, &child, depth + 1);
        *node = std::make_unique<FilterNOT>(std::move(child));
        return rest;
    }
    if (c == L'(') return group(text, begin, end, node, depth);
    const bool lower = c >= L'a' && c <= L'z';
    if (lower || (c >= L'A' && c <= L'Z')) {
        const int position = lower ? c - L'a' : c - L'A';
        // 'c' and 'C' both name position 2; the letter must name an element now, although
        // FilterRef checks again at each evaluation.
        if (!elements.hasElement(position))
            fail(wxString("Undefined filter element (") + wxUniChar(c) + ") in string");
        *node = std::make_unique<FilterRef>(static_cast<char>(c));
        return begin + 1;
    }
    // Any other character ends the parse here, such as a digit, or ')' where an operand should
    // begin.
    fail("Error parsing filter string at: " + piece(text, begin, end));
}

// A parenthesised expression at text[begin] == '('. The closing parenthesis is
// the one that brings the count of open ones back to zero.
size_t FilterParser::group(const std::wstring& text, size_t begin, size_t end,
                           std::unique_ptr<FilterLogic>* node, int depth) const {
    const size_t length = end - begin;
    int open = 1;
    size_t i = 1;
    // For "(A|(B))&C" the count reaches zero at index 6 and i ends at 7, so the inside "A|(B)" is
    // parsed and 7, the position of '&', is returned; "()" gives an empty inside, which expression
    // rejects.
    while (open != 0 && i < length) {
        const wchar_t c = text[begin + i];
        if (c == L'(') ++open;
        if (c == L')') --open;
        ++i;
    }
    // An unclosed group such as "(A" leaves the count above zero.
    if (open != 0) fail("Error parsing filter string: Unbalanced parenthesis");
    *node = expression(text, begin + 1, begin + i - 1, depth + 1);
    return begin + i;
}
