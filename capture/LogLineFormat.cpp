/*
 * Formats one CAN frame as a fixed-layout text log line without printf. Each helper appends one
 * field at p and returns the advanced pointer, and formatLogLine chains them into out.
 */
#include "capture/LogLineFormat.h"

#include <cstdint>
#include <cstring>

#include "capture/CanFrame.h"

namespace {

const char kHex[] = "0123456789abcdef";

// "%9u": right-aligned in 9 characters, longer numbers take their width.
char* putTime(char* p, uint32_t value) {
    // Digits are gathered least significant first and copied out in reverse; ten slots hold the
    // largest uint32. For example, 42 gives seven spaces then "42".
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = 9 - n; pad > 0; --pad) *p++ = ' ';
    while (n > 0) *p++ = digits[--n];
    return p;
}

char* putPort(char* p, uint8_t port) {
    // The port is unpadded: 7 gives "7" and 123 gives "123".
    if (port >= 100) *p++ = static_cast<char>('0' + port / 100);
    if (port >= 10) *p++ = static_cast<char>('0' + port / 10 % 10);
    *p++ = static_cast<char>('0' + port % 10);
    return p;
}

char* putText(char* p, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

char* putId(char* p, uint32_t id) {
    *p++ = '0';
    *p++ = 'x';
    // Always eight lowercase digits, so 0x181 gives "0x00000181".
    for (int shift = 28; shift >= 0; shift -= 4) *p++ = kHex[(id >> shift) & 0xF];
    return p;
}

}  // namespace

size_t formatLogLine(const CanFrame& frame, char* out) {
    const uint32_t type = frame.type();
    if (type != FRAME_DATA && type != FRAME_REMOTE && type != FRAME_ERROR) return 0;
    char* p = putTime(out, frame.timestamp);
    p = putText(p, type == FRAME_DATA ? " CAN" : type == FRAME_REMOTE ? " RTR" : " ERROR");
    p = putPort(p, frame.port);
    *p++ = ':';
    if (type != FRAME_ERROR) {
        *p++ = ' ';
        p = putId(p, frame.id);
    }
    if (type == FRAME_DATA) {
        p = putText(p, " - ");
        // The length field holds up to 31; a frame has 8 bytes at most.
        const uint32_t length = frame.length() < 8 ? frame.length() : 8;
        for (uint32_t i = 0; i < length; ++i) {
            *p++ = '0';
            *p++ = 'x';
            *p++ = kHex[frame.data[i] >> 4];
            *p++ = kHex[frame.data[i] & 0xF];
            *p++ = ' ';
        }
    }
    *p++ = '\r';
    *p++ = '\n';
    // The longest line has a 10-digit time, port 255 and eight bytes, for 74 bytes: within
    // kMaxLogLineSize.
    return static_cast<size_t>(p - out);
}
