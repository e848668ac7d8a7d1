/*
 * Parses an HTTP response head held in a string. findHttpBodyStart locates the empty line that
 * ends the head. parseHttpResponseHead then splits the bytes before that line into lines, reads
 * the status from the first line and picks Content-Length and Transfer-Encoding from the rest. The
 * helpers in the unnamed namespace trim values, match names without regard to case and read
 * numbers strictly.
 */
#include "tools/core/HttpResponseHead.h"

#include <cctype>

namespace {

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Both strings must end at the same index, so a prefix such as "Content" does not match
// "Content-Length".
bool equalsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

bool readLength(const std::string& text, uint64_t& out) {
    // At most 18 digits keeps the value below 10^18, so the sum cannot overflow 64 bits; leading
    // zeros count toward that limit.
    if (text.empty() || text.size() > 18) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    out = value;
    return true;
}

// "HTTP/x.y NNN reason": the three-digit code, or -1.
int readStatus(const std::string& line) {
    if (line.compare(0, 5, "HTTP/") != 0) return -1;
    const size_t space = line.find(' ');
    // Needs three characters after the first space; "HTTP/1.1 200" with nothing after the code is
    // accepted.
    if (space == std::string::npos || line.size() < space + 4) return -1;
    int code = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') return -1;
        code = code * 10 + (line[i] - '0');
    }
    // A fourth digit, as in "HTTP/1.1 2000", is rejected because the code must be followed by a
    // space or by the end of the line.
    if (line.size() > space + 4 && line[space + 4] != ' ') return -1;
    return code;
}

}  // namespace

size_t findHttpBodyStart(const std::string& received) {
    for (size_t nl = received.find('\n'); nl != std::string::npos;
         nl = received.find('\n', nl + 1)) {
        // nl is at an LF, and an LF or CR LF right after it makes the empty line; for "HTTP/1.0
        // 200 OK\r\n\r\nabc" the LF at 16 is followed by CR LF, so 19, the offset of 'a', is
        // returned.
        if (nl + 1 < received.size() && received[nl + 1] == '\n') return nl + 2;
        if (nl + 2 < received.size() && received[nl + 1] == '\r' && received[nl + 2] == '\n')
            return nl + 3;
    }
    return std::string::npos;
}

bool parseHttpResponseHead(const std::string& head, HttpResponseHead& out) {
    // Reset first, so fields from an earlier parse never carry into this one.
    out = HttpResponseHead();
    size_t pos = 0;
    bool first = true;
    while (pos < head.size()) {
        size_t nl = head.find('\n', pos);
        if (nl == std::string::npos) nl = head.size();
        std::string line = head.substr(pos, nl - pos);
        pos = nl + 1;
        // Strips the CR of a CR LF line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            out.status = readStatus(line);
            if (out.status < 0) return false;
            first = false;
            continue;
        }
        // An empty line ends the head; a head without one is still accepted.
        if (line.empty()) break;
        const size_t colon = line.find(':');
        // Lines without a colon are ignored rather than rejected.
        if (colon == std::string::npos) continue;
        const std::string name = trimmed(line.substr(0, colon));
        const std::string value = trimmed(line.substr(colon + 1));
        if (equalsNoCase(name, "Content-Length")) {
            uint64_t length = 0;
            if (!readLength(value, length)) return false;
            // Repeated Content-Length fields must agree; duplicates with the same value are
            // accepted.
            if (out.hasLength && length != out.contentLength) return false;
            out.hasLength = true;
            out.contentLength = length;
        } else if (equalsNoCase(name, "Transfer-Encoding")) {
            if (!equalsNoCase(value, "identity")) out.encoded = true;
        }
    }
    // False for empty input, where no status line was read.
    return !first;
}
