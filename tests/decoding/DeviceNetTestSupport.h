#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "decoding/ParsedMessage.h"
#include "decoding/devicenet/DeviceNetNode.h"
#include "decoding/devicenet/DeviceNetParser.h"
#include "decoding/devicenet/ExplicitConnection.h"

namespace dntest {

// One fragment as the detail view sees it.
struct Frag {
    int first;
    int count;
    int style;
    std::string text;
    bool operator==(const Frag& o) const {
        return first == o.first && count == o.count && style == o.style && text == o.text;
    }
};
inline void PrintTo(const Frag& f, std::ostream* os) {
    *os << "{" << f.first << "," << f.count << "," << f.style << ",\"" << f.text << "\"}";
}
using Line = std::vector<Frag>;

inline std::vector<Line> linesOf(const ParsedMessage& msg) {
    std::vector<Line> lines;
    for (int l = 0; msg.getFrag(l, 0); ++l) {
        Line line;
        for (int p = 0; const MessageFrag* f = msg.getFrag(l, p); ++p)
            line.push_back({f->firstByte, f->byteCount, f->style, f->text.ToStdString()});
        lines.push_back(line);
    }
    return lines;
}

// An 11-bit data frame; `length` other than -1 overrides the byte count.
inline CanFrame dnFrame(uint32_t id, const std::vector<uint8_t>& bytes, int length = -1) {
    CanFrame f;
    f.id = id;
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) f.data[i] = bytes[i];
    f.setType(FRAME_DATA);
    f.setLength(length >= 0 ? length : static_cast<int>(bytes.size()));
    return f;
}

struct Decoded {
    std::string summary;
    uint32_t flags;  // flag bits that decoding set (type and length bits masked off)
    std::vector<Line> lines;
};

inline int connectionCount() {
    int n = 0;
    for (ExplicitConnection* c = ExplicitConnection::first(); c; c = c->next) ++n;
    return n;
}

// Every test starts and ends with empty registries.
class DeviceNetFixture : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        ExplicitConnection::clearRegistry();
        DeviceNetNode::clearRegistry();
    }

    // One decode with a detail message (as the detail view does).
    Decoded detail(const CanFrame& frame) {
        CanFrame copy = frame;
        ParsedMessage msg(frame);
        const std::string summary = parser.parse(copy, &msg).ToStdString();
        return {summary, copy.flags & (FLAG_ERROR | FLAG_WARNING), linesOf(msg)};
    }
    // One decode without (as a list row does).
    std::string summary(const CanFrame& frame, uint32_t* flags = nullptr) {
        CanFrame copy = frame;
        const std::string text = parser.summary(copy).ToStdString();
        if (flags) *flags = copy.flags & (FLAG_ERROR | FLAG_WARNING);
        return text;
    }

    DeviceNetParser parser;
};

}  // namespace dntest
