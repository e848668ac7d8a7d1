// Summary decoding in DeviceNet mode, as the message list does for each row
// it draws: a copy of the frame, then Parser::summary. The trace is the
// DeviceNet example log (samples/devicenet_example.log, read with the log
// parser) repeated to 1,000,000 frames. Printed: frames per second
// - with the registries as the trace leaves them (a few connections);
// - with 1,000 older connection records behind them, which every frame that
//   is not on a connection walks past;
// - the plain CAN decoder on the same frames, for scale.
// A repaint of a full list window (about 50 rows every 100 ms) needs some
// 500 frames per second.
#include <fcntl.h>
#include <unistd.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/LogParserXRB.h"
#include "decoding/Parser.h"
#include "decoding/devicenet/DeviceNetNode.h"
#include "decoding/devicenet/DeviceNetParser.h"
#include "decoding/devicenet/ExplicitConnection.h"

namespace {

constexpr size_t kFrames = 1000000;
using Clock = std::chrono::steady_clock;

std::vector<CanFrame> loadTrace() {
    std::ifstream in(DRAVELO_SOURCE_DIR "/samples/devicenet_example.log");
    std::vector<CanFrame> sample;
    LogParserXRB parser;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        CanFrame f;
        if (parser.parse(line, f)) sample.push_back(f);
    }
    std::vector<CanFrame> trace;
    if (sample.empty()) return trace;
    trace.reserve(kFrames);
    while (trace.size() < kFrames) trace.push_back(sample[trace.size() % sample.size()]);
    return trace;
}

// The trace's one open with group select 2 prints a line each time it is
// decoded: standard output goes to /dev/null while the clock runs.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietStdout() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }

private:
    int saved_ = -1;
};

void run(const char* what, Parser& parser, const std::vector<CanFrame>& trace) {
    size_t characters = 0;  // keeps the work from being optimised away
    double seconds = 0;
    {
        QuietStdout quiet;
        const auto start = Clock::now();
        for (const CanFrame& f : trace) {
            CanFrame copy = f;
            characters += parser.summary(copy).length();
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("%-44s %8zu frames in %6.3f s = %6.3f million frames/s (%zu characters)\n", what,
                trace.size(), seconds, trace.size() / seconds / 1e6, characters);
    std::fflush(stdout);
}

void addUnrelatedConnections(int count) {
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<ExplicitConnection>();
        c->requestId = ExplicitConnection::kNoIdentifier;
        c->responseId = ExplicitConnection::kNoIdentifier;
        c->clientMac = i % 64;
        c->serverMac = 63;
        c->instance = 1000 + i;
        ExplicitConnection::link(std::move(c));
    }
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer library(argc, argv);
    const std::vector<CanFrame> trace = loadTrace();
    if (trace.empty()) {
        std::fprintf(stderr, "devicenet_summary: no frames in the example log\n");
        return 1;
    }
    DeviceNetParser devicenet;
    Parser plain;
    ExplicitConnection::clearRegistry();
    DeviceNetNode::clearRegistry();
    run("DeviceNet, registries of the trace", devicenet, trace);
    ExplicitConnection::clearRegistry();
    addUnrelatedConnections(1000);
    run("DeviceNet, 1,000 older connection records", devicenet, trace);
    run("plain CAN", plain, trace);
    return 0;
}
