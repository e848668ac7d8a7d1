// Arbitrary frame sequences through the DeviceNet decoder, from empty
// registries. Each 11 input bytes make one frame: byte 0 bits 0-4 the length
// field (16-31 read as negative), bit 5 a frame type other than data (taken
// from bits 6-7: remote, error, type 3), bit 6 with bit 5 clear a 29-bit
// identifier; bytes 1-2 the identifier (11 bits); bytes 3-10 the data. At
// most kMaxFrames frames are read (devicenet.options says why that is enough).
//
// Beyond no crash and no hang it checks what keeps the connection list from
// growing while the same frames are decoded again and again (every repaint
// and every selection does so):
// - the list never holds two records of the same connection;
// - decoding one frame over and over settles: a first decode may add a
//   record, and so may a second (when the first moved an older record of the
//   frame's identifiers to the head), but a third and fourth add nothing
//   (a close request removes one more record each time: that is fine);
// - the whole sequence decoded a second time keeps both properties.
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "tests/fuzz/FailOnErrorLog.h"
#include "decoding/ParsedMessage.h"
#include "decoding/devicenet/DeviceNetNode.h"
#include "decoding/devicenet/DeviceNetParser.h"
#include "decoding/devicenet/ExplicitConnection.h"

namespace {

void fail(const char* what) {
    fprintf(stderr, "devicenet fuzz: %s\n", what);
    abort();
}

// What sameConnectionAs compares, so that records of one connection sort
// next to each other.
auto identity(const ExplicitConnection& c) {
    return std::make_tuple(c.requestId, c.responseId, c.clientMac, c.serverMac, c.instance,
                           c.class16, c.instance16);
}

// Runs after every decode: sorting makes the duplicate check n log n, where
// comparing every pair made long sequences with many connections crawl.
int countAndCheckDuplicates() {
    static std::vector<const ExplicitConnection*> records;  // kept: no allocation per call
    records.clear();
    for (const ExplicitConnection* a = ExplicitConnection::first(); a; a = a->next) {
        if (a->next && a->next->prev != a) fail("broken list links");
        records.push_back(a);
    }
    std::sort(records.begin(), records.end(),
              [](const ExplicitConnection* a, const ExplicitConnection* b) {
                  return identity(*a) < identity(*b);
              });
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i - 1]->sameConnectionAs(*records[i]))
            fail("two records of the same connection");
    return static_cast<int>(records.size());
}

CanFrame frameFrom(const uint8_t* r) {
    CanFrame f;
    const uint32_t length = r[0] & 0x1F;
    uint32_t type = FRAME_DATA;
    if (r[0] & 0x20) type = 1 + (r[0] >> 6) % 3;
    f.flags = type | (length << FLAG_LENGTH_SHIFT);
    f.id = static_cast<uint32_t>(r[1] | (r[2] << 8)) & 0x7FF;
    if ((r[0] & 0x60) == 0x40) f.id |= ID_EXTENDED;
    for (int i = 0; i < 8; ++i) f.data[i] = r[3 + i];
    return f;
}

void decodeSettles(DeviceNetParser& parser, const CanFrame& frame) {
    int counts[4];
    for (int i = 0; i < 4; ++i) {
        CanFrame copy = frame;
        if (i % 2 == 0) {
            parser.summary(copy);
        } else {
            std::unique_ptr<ParsedMessage> msg(parser.parseDetail(copy));
        }
        counts[i] = countAndCheckDuplicates();
    }
    if (counts[2] > counts[1] || counts[3] > counts[2])
        fail("decoding one frame again keeps adding records");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxInitialize();
    wxLog::SetActiveTarget(new FailOnErrorLog);
    // The decoder's group-select line goes to standard output; keep the
    // fuzzer's own output readable.
    if (!freopen("/dev/null", "w", stdout)) fail("cannot silence standard output");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kRecord = 11;
    constexpr size_t kMaxFrames = 4;
    CanFrame frames[kMaxFrames];
    size_t count = 0;
    for (size_t off = 0; off + kRecord <= size && count < kMaxFrames; off += kRecord)
        frames[count++] = frameFrom(data + off);

    DeviceNetParser parser;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < count; ++i) decodeSettles(parser, frames[i]);

    wxArrayInt related;
    parser.relatedMessages(0, related);
    if (!related.IsEmpty()) fail("a related message");

    // Emptied here rather than at the next input's start: records left over
    // would look like a leak to the fuzzer, which then runs every input twice
    // with a leak check in between.
    ExplicitConnection::clearRegistry();
    DeviceNetNode::clearRegistry();
    return 0;
}
