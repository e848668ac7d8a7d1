// Arbitrary bytes as one log line through LogParserXRB::parse. An accepted
// line must make a sound frame, and the line that the writer writes for that
// frame must read back as the same frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "capture/CanFrame.h"
#include "capture/LogLineFormat.h"
#include "capture/LogParserXRB.h"

namespace {
void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "broken: %s\n", what);
        abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LogParserXRB parser;
    CanFrame frame;
    if (!parser.parse(std::string_view(reinterpret_cast<const char*>(data), size), frame)) return 0;

    const uint32_t type = frame.type();
    check(type <= FRAME_ERROR, "type");
    check(frame.length() <= 8, "length");
    check((frame.flags & ~(FLAG_TYPE_MASK | FLAG_LENGTH_MASK)) == 0, "stray flag bits");
    for (uint32_t i = frame.length(); i < 8; ++i) check(frame.data[i] == 0, "byte past the length");
    check(frame.prev == -1 && frame.next == -1 && frame.links == 0, "links");

    char line[kMaxLogLineSize];
    const size_t n = formatLogLine(frame, line);
    check(n >= 2 && n <= kMaxLogLineSize, "line size");
    CanFrame again;
    check(parser.parse(std::string_view(line, n - 2), again), "written line rejected");
    check(again.type() == type && again.port == frame.port && again.timestamp == frame.timestamp,
          "type, port or time");
    if (type == FRAME_DATA) {
        check(again.id == frame.id && again.length() == frame.length(), "id or length");
        check(std::memcmp(again.data, frame.data, 8) == 0, "data");
    } else if (type == FRAME_REMOTE) {
        check(again.id == frame.id, "remote id");
    }
    return 0;
}
