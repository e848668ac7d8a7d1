#include "capture/LogParserXRB.h"

#include <cstdint>
#include <cstring>

#include "capture/CanFrame.h"

namespace {

// A frame line has at most 12 tokens (time, kind, identifier, dash, 8 bytes);
// a 13th token makes it no frame whatever it holds, so tokenising stops there.
constexpr int kMaxUsefulTokens = 13;

struct Token {
    const char* begin;
    const char* end;
    size_t size() const { return static_cast<size_t>(end - begin); }
};

// White space as the C library's isspace in the C locale; bytes above 127
// are not white space.
inline bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline unsigned digitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A' + 10);
    return 99;
}

// The base that strtol/strtoul with base 0 choose at p, and how many prefix
// characters they skip for it. "0x" is a prefix only when a hexadecimal
// digit follows; otherwise the conversion reads just the "0".
inline unsigned numberBase(const char* p, const char* end, int* skip) {
    *skip = 0;
    if (p < end && *p == '0') {
        if (end - p > 2 && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
            *skip = 2;
            return 16;
        }
        return 8;
    }
    return 10;
}

// A whole token as strtol (when it starts with '-') or strtoul, base 0, on a
// platform whose long is 32 bits: the conversion must use the token up, and a
// value outside the conversion's range is no number. Negative values are
// taken as unsigned 32-bit.
bool readNumber(const Token& t, uint32_t& out) {
    const char* p = t.begin;
    bool negative = false;
    if (p < t.end && *p == '-') {
        negative = true;
        ++p;
    } else if (p < t.end && *p == '+') {
        ++p;
    }
    int skip = 0;
    const unsigned base = numberBase(p, t.end, &skip);
    p += skip;
    if (p == t.end) return false;
    const uint64_t limit = negative ? 0x80000000ull : 0xFFFFFFFFull;
    uint64_t value = 0;
    for (; p < t.end; ++p) {
        const unsigned d = digitValue(*p);
        if (d >= base) return false;
        value = value * base + d;
        if (value > limit) return false;
    }
    out = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value))
                   : static_cast<uint32_t>(value);
    return true;
}

// The port number behind the kind prefix: strtol base 0 on the rest of the
// token, taking as many characters as it can; p moves past them.
bool readPort(const char*& p, const char* end, uint8_t& port) {
    int skip = 0;
    const unsigned base = numberBase(p, end, &skip);
    p += skip;
    uint32_t value = 0;
    for (; p < end; ++p) {
        const unsigned d = digitValue(*p);
        if (d >= base) break;
        value = value * base + d;
        if (value > 255) return false;  // saturated or not, above 255 is no frame
    }
    port = static_cast<uint8_t>(value);
    return true;
}

bool startsWith(const Token& t, const char* prefix, size_t n) {
    return t.size() >= n && std::memcmp(t.begin, prefix, n) == 0;
}

// KIND[PORT][.R|.X]: with the colon as the token's last character.
bool readKind(const Token& t, uint32_t& type, uint8_t& port) {
    const char* p = t.begin;
    if (startsWith(t, "CAN", 3)) {
        type = FRAME_DATA;
        p += 3;
    } else if (startsWith(t, "RTR", 3)) {
        type = FRAME_REMOTE;
        p += 3;
    } else if (startsWith(t, "ERROR", 5)) {
        type = FRAME_ERROR;
        p += 5;
    } else {
        return false;
    }
    port = 0;
    if (p < t.end && *p >= '0' && *p <= '9' && !readPort(p, t.end, port)) return false;
    if (p < t.end && *p == '.') {
        ++p;
        if (p == t.end || (*p != 'R' && *p != 'X')) return false;
        ++p;
    }
    return t.end - p == 1 && *p == ':';
}

int tokenize(const char* p, const char* end, Token* tokens) {
    int n = 0;
    while (n < kMaxUsefulTokens) {
        while (p < end && isSpace(*p)) ++p;
        if (p == end) break;
        const char* begin = p;
        while (p < end && !isSpace(*p)) ++p;
        tokens[n++] = Token{begin, p};
    }
    return n;
}

}  // namespace

bool LogParserXRB::parse(std::string_view line, CanFrame& frame) const {
    size_t used = line.size() < kMaxLineLength ? line.size() : kMaxLineLength;
    if (const void* nul = std::memchr(line.data(), '\0', used))
        used = static_cast<size_t>(static_cast<const char*>(nul) - line.data());

    Token tokens[kMaxUsefulTokens];
    const int count = tokenize(line.data(), line.data() + used, tokens);
    if (count == 0 || count == kMaxUsefulTokens) return false;

    int next = 0;
    uint32_t timestamp = 0;
    if (readNumber(tokens[0], timestamp)) ++next;
    if (next == count) return false;

    uint32_t type = 0;
    uint8_t port = 0;
    if (!readKind(tokens[next++], type, port)) return false;

    uint32_t id = 0;
    uint8_t data[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t length = 0;
    if (next == count) {
        if (type != FRAME_ERROR) return false;
    } else {
        if (!readNumber(tokens[next++], id)) return false;
        if (next == count) {
            if (type == FRAME_DATA) return false;
        } else {
            if (tokens[next].size() != 1 || *tokens[next].begin != '-') return false;
            ++next;
            for (; next < count; ++next) {
                uint32_t byte = 0;
                if (length == 8 || !readNumber(tokens[next], byte) || byte > 255) return false;
                data[length++] = static_cast<uint8_t>(byte);
            }
        }
    }

    frame.flags = type | (length << FLAG_LENGTH_SHIFT);
    frame.port = port;
    frame.id = id;
    frame.timestamp = timestamp;
    std::memcpy(frame.data, data, sizeof data);
    frame.links = 0;
    frame.prev = -1;
    frame.next = -1;
    frame.reserved = 0;
    delete frame.attachment;
    frame.attachment = nullptr;
    return true;
}
