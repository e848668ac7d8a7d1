// Summary decoding in CANopen mode, as the message list does it for every
// row it draws, over a mixed trace: the real traces and the CANopen example
// log, repeated to about half a million frames. Prints frames per second
// next to tshark's rate for its one-line CANopen summaries of the same
// frames (written as a pcap of link type 227), measured in the same run.
// Goal: at least twice tshark's rate.
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/DraveloError.h"
#include "capture/EndOfFileException.h"
#include "capture/LogReader.h"
#include "capture/MessageStore.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/decoding/CanPcap.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every frame of a log file, through the program's own log reader.
void readLog(const std::string& path, std::vector<CanFrame>& frames) {
    std::unique_ptr<LogReader> reader;
    try {
        reader = LogReader::open(wxString::FromUTF8(path), true);
        for (;;) {
            CanFrame frame;
            if (reader->getFrame(frame)) frames.push_back(frame);
        }
    } catch (const EndOfFileException&) {
    } catch (const DraveloError& e) {
        std::printf("%s\n", static_cast<const char*>(e.text.utf8_str()));
    }
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Wall time of one tshark run over the file, summaries to /dev/null; -1 when
// tshark cannot be run.
double timeTshark(const std::string& pcap) {
    const std::string command =
        "tshark -r '" + pcap + "' -d can.subdissector,canopen > /dev/null 2>/dev/null";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = secondsSince(start);
    return status == 0 ? seconds : -1;
}

}  // namespace

int main() {
    wxInitializer wx;
    const std::string dir = DRAVELO_TESTDATA_DIR "/real-traces/";
    std::vector<CanFrame> trace;
    for (const char* name :
         {"real_pcan3_canopen_45k.log", "real_pcan1_canopen.log", "real_pcan2_canopen_guarding.log",
          "real_ixxat1_canopen.log", "real_canopendemo_sdo_block_interleaved.log",
          "real_issue486_sdo_garbage.log"})
        readLog(dir + name, trace);
    readLog(DRAVELO_SOURCE_DIR "/samples/canopen_example.log", trace);
    if (trace.empty()) {
        std::printf("no frames read from %s\n", dir.c_str());
        return 1;
    }
    std::vector<CanFrame> frames;
    while (frames.size() < 500000) frames.insert(frames.end(), trace.begin(), trace.end());

    // Tracked once into a store first, as captured frames are, so that the
    // decoder holds its nodes when the list draws.
    MessageStore store(static_cast<int32_t>(frames.size()));
    CANopenParser parser(&store);
    store.setTracker(&parser);
    for (const CanFrame& f : frames) store.add(f);
    store.setTracker(nullptr);

    double best = 1e9;
    size_t characters = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        for (const CanFrame& f : frames) {
            CanFrame row = f;
            characters += parser.summary(row).length();
        }
        best = std::min(best, secondsSince(start));
    }
    const double ours = static_cast<double>(frames.size()) / best;
    std::printf("frames: %zu (a mixed trace of %zu frames, repeated)\n", frames.size(),
                trace.size());
    std::printf("CANopen summary decoding: %.0f frames/s (best of 5; %zu characters)\n", ours,
                characters);

    const std::string pcap = "/tmp/dravelo_bench_canopen.pcap";
    const std::string emptyPcap = "/tmp/dravelo_bench_canopen_one.pcap";
    writeCanPcap(pcap, frames);
    writeCanPcap(emptyPcap, std::vector<CanFrame>(frames.begin(), frames.begin() + 1));
    const double startup = timeTshark(emptyPcap);
    const double whole = timeTshark(pcap);
    std::remove(pcap.c_str());
    std::remove(emptyPcap.c_str());
    if (whole < 0 || startup < 0) {
        std::printf("tshark: not available, no comparison\n");
        return 0;
    }
    const double tshark = static_cast<double>(frames.size()) / whole;
    const double tsharkNet = static_cast<double>(frames.size()) / std::max(whole - startup, 1e-6);
    std::printf(
        "tshark CANopen summaries: %.0f frames/s (%.2f s), %.0f frames/s without its "
        "start-up of %.2f s\n",
        tshark, whole, tsharkNet, startup);
    std::printf("ratio to tshark without start-up: %.1f (goal: at least 2)\n", ours / tsharkNet);
    return 0;
}
