// CANopen tracking over arbitrary frame sequences with clears of the store in
// between and frames that arrive carrying arbitrary links, on a small ring.
// Checks the link invariants after every sequence: the walk ends with rising
// indexes that include the one asked for, and every guarding link that
// tracking wrote joins two frames of one port and node and is answered by
// the link back. Summary and detail decoding run on every stored frame.
//
// Input: byte 0 picks the ring size (1-32 frames). Then records of 17 bytes:
// op (1), flag word (2), identifier (4), data (8), port (1), links seed (1).
// op & 7 == 7 clears the store instead of adding; op & 8 gives the frame
// prev/next from the links seed before it is stored. At most kMaxRecords
// records are read (canopen_links.options says why that is enough).
#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/fuzz/FailOnErrorLog.h"
#include "capture/MessageStore.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"

namespace {

constexpr size_t kMaxRecords = 96;

void check(bool ok, const char* what, int32_t index) {
    if (ok) return;
    fprintf(stderr, "invariant broken at %d: %s\n", index, what);
    abort();
}

bool isGuarding(const CanFrame& f) {
    return (f.id & 0x3FFFFF80) == 0x700 && (f.id & 0x7F) != 0;
}

void checkStore(MessageStore& store, CANopenParser& parser) {
    int32_t first = 0, last = -1;
    const int32_t count = store.getRange(&first, &last);
    for (int32_t i = first; i <= last; ++i) {
        CanFrame f;
        check(store.get(i, f), "stored frame missing", i);
        wxArrayInt related;
        parser.relatedMessages(i, related);
        check(!related.IsEmpty() && related.GetCount() <= static_cast<size_t>(count), "walk length",
              i);
        check(related.Index(i) != wxNOT_FOUND, "walk misses its start", i);
        for (size_t k = 1; k < related.GetCount(); ++k)
            check(related[k] > related[k - 1], "walk does not rise", i);

        CanFrame copy = f;
        parser.summary(copy);
        copy = f;
        std::unique_ptr<ParsedMessage> msg(parser.parseDetail(copy));

        if (!isGuarding(f)) continue;
        check(f.prev < i, "guarding link points forward", i);
        CanFrame p;
        if (store.get(f.prev, p)) {
            check(isGuarding(p) && p.port == f.port && (p.id & 0x7F) == (f.id & 0x7F),
                  "guarding link to another node", i);
            check(p.next == i, "guarding link not answered", i);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxInitialize();
    wxLog::SetActiveTarget(new FailOnErrorLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    MessageStore store(1 + data[0] % 32);
    CANopenParser parser(&store);
    store.setTracker(&parser);
    constexpr size_t kRecord = 17;
    for (size_t off = 1; off + kRecord <= size && off <= kMaxRecords * kRecord; off += kRecord) {
        const uint8_t* r = data + off;
        if ((r[0] & 7) == 7) {
            store.clear();
            continue;
        }
        CanFrame f;
        f.flags = static_cast<uint32_t>(r[1] | (r[2] << 8)) & 0x1FF;
        std::memcpy(&f.id, r + 3, 4);
        std::memcpy(f.data, r + 7, 8);
        f.port = r[15];
        if (r[0] & 8) {
            f.prev = static_cast<int8_t>(r[16]);
            f.next = static_cast<int8_t>(r[16] * 7);
        }
        store.add(f);
    }
    checkStore(store, parser);
    store.setTracker(nullptr);
    return 0;
}
