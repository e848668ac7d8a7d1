// Arbitrary frame sequences through storage with tracking, then summary and
// detail decoding of what the store still holds, in every decoder mode. Each
// 15 input bytes make one frame: mode-independent flag word (2), identifier
// word (4), data (8), port (1). The first input byte picks the decoder mode.
// At most kMaxFrames frames are read (decode_frames.options says why that is
// enough).
#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/fuzz/FailOnErrorLog.h"
#include "app/core/AppCore.h"
#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenNode.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/devicenet/DeviceNetNode.h"
#include "decoding/devicenet/ExplicitConnection.h"

namespace {
constexpr size_t kMaxFrames = 96;
// A ring this small wraps early, so links to frames that are gone are common,
// and it keeps the decoding of every stored frame below cheap.
constexpr int32_t kRingFrames = 8;

// What an SDO tracker collects never grows past 255 + 7 bytes.
void checkSdoCollected(Parser* parser, const CanFrame& f) {
    auto* canopen = dynamic_cast<CANopenParser*>(parser);
    const uint32_t fc = f.id & 0x3FFFFF80;
    if (!canopen || (fc != 0x580 && fc != 0x600) || (f.id & 0x7F) == 0) return;
    CANopenNode* node = canopen->findNode(f.port, static_cast<int>(f.id & 0x7F));
    if (node && node->sdo.data.size() > 262) {
        fprintf(stderr, "SDO tracker holds %zu bytes\n", node->sdo.data.size());
        abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxInitialize();
    wxLog::SetActiveTarget(new FailOnErrorLog);
    // The DeviceNet decoder's group-select line goes to standard output (with
    // a flush each time); keep the fuzzer's own output readable.
    if (!freopen("/dev/null", "w", stdout)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    AppCore core;
    core.createStore(std::make_unique<MessageStore>(kRingFrames));
    core.setDecoder(1 + data[0] % 3);
    ++data;
    --size;
    constexpr size_t kRecord = 15;
    for (size_t off = 0; off + kRecord <= size && off < kMaxFrames * kRecord; off += kRecord) {
        const uint8_t* r = data + off;
        CanFrame f;
        f.flags = static_cast<uint32_t>(r[0] | (r[1] << 8)) & 0x1FF;
        std::memcpy(&f.id, r + 2, 4);
        std::memcpy(f.data, r + 6, 8);
        f.port = r[14];
        f.timestamp = static_cast<uint32_t>(off);
        core.store()->add(f);
        checkSdoCollected(core.parser(), f);
    }
    int32_t first = 0, last = -1;
    core.store()->getRange(&first, &last);
    for (int32_t i = first; i <= last; ++i) {
        CanFrame f;
        if (!core.store()->get(i, f)) continue;
        CanFrame copy = f;
        core.parser()->summary(copy);
        copy = f;
        std::unique_ptr<ParsedMessage> msg(core.parser()->parseDetail(copy));
        wxArrayInt related;
        core.parser()->relatedMessages(i, related);
    }
    // The DeviceNet registries outlive the decoder. Left filled, each input
    // would start from what earlier ones opened (a finding could not be
    // replayed alone), the connection list would grow for the whole run and
    // every lookup with it, and the fuzzer would run each input that added a
    // record a second time for its leak check.
    ExplicitConnection::clearRegistry();
    DeviceNetNode::clearRegistry();
    return 0;
}
