// SDO tracking as the store runs it for every frame (MessageStore::add with
// the CANopen decoder as tracker, under the store lock), over SDO-heavy
// traces: the recorded traces with SDO traffic, and a made-up trace of block
// transfers of eight nodes with long sub-blocks. Prints frames per second,
// next to the same frames stored with the plain decoder (no tracking) as the
// store's own cost.
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/MessageStore.h"
#include "decoding/Parser.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/support/LogFrames.h"

namespace {

using Clock = std::chrono::steady_clock;
// Ring capacity for every measured store, 1,048,576 frames. Both traces stay below it: the
// repeated recorded traces are a little over 500,000 frames, and the block trace has 247,920.
constexpr int32_t kRing = 1 << 20;

// Every frame gets length 8 whatever the size of bytes. The listed bytes fill data from index 0,
// and the rest keep what CanFrame starts them with.
CanFrame sdoFrame(uint32_t id, std::initializer_list<uint8_t> bytes) {
    CanFrame f;
    f.id = id;
    f.setLength(8);
    int i = 0;
    for (uint8_t b : bytes) f.data[i++] = b;
    return f;
}

// Eight nodes, each alternating a block download and a block upload of
// 127-segment sub-blocks, their frames interleaved on one bus.
std::vector<CanFrame> blockTrace(int transfersPerNode) {
    // Each node's frames are built in their own list and merged afterwards. A download transfer
    // takes 2 + 4 × 128 + 2 = 516 frames and an upload 3 + 512 + 2 = 517, so 60 transfers give
    // 30,990 frames per node.
    std::vector<std::vector<CanFrame>> perNode(8);
    for (int n = 0; n < 8; ++n) {
        // Nodes 1 to 8 get requests on 0x601 to 0x608 and responses on 0x581 to 0x588.
        const uint32_t client = 0x601 + n, server = 0x581 + n;
        auto& v = perNode[n];
        for (int k = 0; k < transfersPerNode; ++k) {
            // Even k is a download, where the client sends the segments. Odd k is an upload, where
            // the server sends them and the client answers each sub-block.
            const bool download = (k & 1) == 0;
            const uint32_t sender = download ? client : server;
            const uint32_t acker = download ? server : client;
            if (download) {
                v.push_back(sdoFrame(client, {0xC6, 0x00, 0x20, 0x00, 0x00, 0x10, 0x00, 0x00}));
                v.push_back(sdoFrame(server, {0xA4, 0x00, 0x20, 0x00, 127}));
            } else {
                v.push_back(sdoFrame(client, {0xA4, 0x00, 0x20, 0x00, 127}));
                v.push_back(sdoFrame(server, {0xC6, 0x00, 0x20, 0x00, 0x00, 0x10, 0x00, 0x00}));
                v.push_back(sdoFrame(client, {0xA3}));
            }
            for (int block = 0; block < 4; ++block) {
                for (int s = 1; s <= 127; ++s) {
                    // Only the 127th segment of the fourth sub-block has the 0x80 bit set over its
                    // sequence number.
                    const bool last = block == 3 && s == 127;
                    v.push_back(sdoFrame(sender, {static_cast<uint8_t>(s | (last ? 0x80 : 0)), 1, 2,
                                                  3, 4, 5, 6, 7}));
                }
                v.push_back(sdoFrame(acker, {0xA2, 127, 127}));
            }
            v.push_back(sdoFrame(sender, {0xC1, 0x12, 0x34}));
            v.push_back(sdoFrame(acker, {0xA1}));
        }
    }
    std::vector<CanFrame> out;
    // Merges round-robin: frame i of node 0, then of node 1, and so on. Nodes whose lists are
    // shorter drop out, and the loop ends on the first i that no list reaches.
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (auto& v : perNode)
            if (i < v.size()) {
                out.push_back(v[i]);
                any = true;
            }
        if (!any) break;
    }
    return out;
}

// Each round starts with a new store and parser, so no tracking state carries over, and the best
// rate of the rounds is kept. The parser is destroyed before the store, so the tracker is detached
// first.
double storeRate(const std::vector<CanFrame>& frames, bool canopen, int rounds) {
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        MessageStore store(kRing);
        std::unique_ptr<Parser> parser;
        if (canopen)
            parser = std::make_unique<CANopenParser>(&store);
        else
            parser = std::make_unique<Parser>();
        store.setTracker(parser.get());
        const auto start = Clock::now();
        for (const CanFrame& f : frames) store.add(f);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        store.setTracker(nullptr);
        best = std::max(best, frames.size() / seconds);
    }
    return best;
}

void report(const char* name, const std::vector<CanFrame>& frames) {
    size_t sdo = 0;
    for (const CanFrame& f : frames) {
        // The mask keeps the id bits above the low seven. For example, 0x603 gives 0x600 with low
        // bits 3 and counts, while 0x600 itself has low bits 0 and does not.
        const uint32_t fc = f.id & 0x3FFFFF80;
        if ((fc == 0x580 || fc == 0x600) && (f.id & 0x7F) != 0) ++sdo;
    }
    const double tracked = storeRate(frames, true, 5);
    const double plain = storeRate(frames, false, 5);
    std::printf(
        "%-34s %8zu frames (%3.0f%% SDO): tracked %6.2f M frames/s, store alone %6.2f M "
        "frames/s\n",
        name, frames.size(), 100.0 * sdo / frames.size(), tracked / 1e6, plain / 1e6);
}

}  // namespace

int main() {
    wxInitializer init;
    const std::string dir = std::string(DRAVELO_TESTDATA_DIR) + "/real-traces/";
    std::vector<CanFrame> real;
    for (const char* name :
         {"real_pcan1_canopen.log", "real_pcan3_canopen_45k.log", "real_pcan2_canopen_guarding.log",
          "real_canopendemo_sdo_block_interleaved.log", "real_issue486_sdo_garbage.log"}) {
        const std::vector<CanFrame> part = readLogFrames(dir + name);
        real.insert(real.end(), part.begin(), part.end());
    }
    std::vector<CanFrame> realRepeated;
    // Whole copies of the combined traces are appended, so the size is the first multiple of their
    // length that reaches 500,000.
    while (realRepeated.size() < 500000)
        realRepeated.insert(realRepeated.end(), real.begin(), real.end());
    report("recorded traces, repeated", realRepeated);
    report("block transfers of 8 nodes", blockTrace(60));
    return 0;
}
