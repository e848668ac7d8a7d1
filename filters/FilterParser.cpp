#include "filters/FilterParser.h"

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
    const size_t rest = primary(s, 0, s.size(), node, 0);
    return piece(s, rest, s.size());
}

std::unique_ptr<FilterLogic> FilterParser::expression(const std::wstring& text, size_t begin,
                                                      size_t end, int depth) const {
    checkDepth(depth);
    begin = skipBlanks(text, begin, end);
    if (begin == end) fail("Error parsing filter (empty string).");
    std::unique_ptr<FilterLogic> left;
    size_t pos = skipBlanks(text, primary(text, begin, end, &left, depth), end);
    if (pos == end) return left;
    const wchar_t op = text[pos];
    if (op != L'|' && op != L'&') fail(wxString("Unknown opperator in string: ") + wxUniChar(op));
    FilterNode right = expression(text, pos + 1, end, depth + 1);
    if (op == L'|') return std::make_unique<FilterOR>(std::move(left), std::move(right));
    return std::make_unique<FilterAND>(std::move(left), std::move(right));
}

size_t FilterParser::primary(const std::wstring& text, size_t begin, size_t end,
                             std::unique_ptr<FilterLogic>* node, int depth) const {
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
        if (!elements.hasElement(position))
            fail(wxString("Undefined filter element (") + wxUniChar(c) + ") in string");
        *node = std::make_unique<FilterRef>(static_cast<char>(c));
        return begin + 1;
    }
    fail("Error parsing filter string at: " + piece(text, begin, end));
}

// A parenthesised expression at text[begin] == '('. The closing parenthesis is
// the one that brings the count of open ones back to zero.
size_t FilterParser::group(const std::wstring& text, size_t begin, size_t end,
                           std::unique_ptr<FilterLogic>* node, int depth) const {
    const size_t length = end - begin;
    int open = 1;
    size_t i = 1;
    while (open != 0 && i < length) {
        const wchar_t c = text[begin + i];
        if (c == L'(') ++open;
        if (c == L')') --open;
        ++i;
    }
    if (open != 0) fail("Error parsing filter string: Unbalanced parenthesis");
    *node = expression(text, begin + 1, begin + i - 1, depth + 1);
    return begin + i;
}
