// Log-file throughput on a generated file of 2,000,000 data frames (made in
// the temporary directory at run time): LogParserXRB::parse alone; the whole
// file through ReadManager, LogReader and a reader thread into the store;
// eight such files on eight readers at once; LogProducer writing 2,000,000
// stored frames; and, as the floor, ../shared/bench/logcount.c (fgets and
// strtoul, built here with cc -O2) on the same file. Prints frames per second.
// Goal: the whole-file path reaches at least a third of the floor's rate.
#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureEvents.h"
#include "capture/LogLineFormat.h"
#include "capture/LogParserXRB.h"
#include "capture/LogProducer.h"
#include "capture/LogReader.h"
#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "decoding/Parser.h"
#include "tests/support/CaptureDoubles.h"

namespace {

constexpr int kFrames = 2000000;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, double frames, double seconds) {
    std::printf("%-52s %10.0f frames in %7.3f s = %8.3f million frames/s\n", what, frames, seconds,
                frames / seconds / 1e6);
    std::fflush(stdout);
}

// Builds the whole log text in memory, one formatLogLine line per frame, and writes it in one
// fwrite. Because the generator is seeded with 1, every run produces the same file. The 56 bytes
// per line only sizes the reservation. The text is returned so that parseAlone can reuse it
// without reading the file back. A failed open, write or close ends the program.
std::string generate(const std::string& path) {
    std::mt19937 rng(1);
    std::string text;
    text.reserve(static_cast<size_t>(kFrames) * 56);
    CanFrame f;
    uint32_t time = 0;
    char line[kMaxLogLineSize];
    for (int i = 0; i < kFrames; ++i) {
        // Each step adds 50 to 949 time units, so timestamps only grow.
        time += 50 + rng() % 900;
        f.timestamp = time;
        f.port = static_cast<uint8_t>(rng() % 4);
        // One frame in eight gets bit 0x20000000 set over 29 random bits; the rest get an id below
        // 0x800.
        f.id = rng() % 8 == 0 ? (0x20000000 | (rng() & 0x1FFFFFFF)) : rng() % 0x800;
        f.setLength(rng() % 9);
        for (auto& b : f.data) b = static_cast<uint8_t>(rng());
        // formatLogLine returns how many characters it wrote into line, and only those are
        // appended.
        text.append(line, formatLogLine(f, line));
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return text;
}

// The measured time covers the whole process started by std::system, including its start-up, with
// output sent to a file in dir. Returning 0 when the build or the run fails tells main to skip the
// ratio.
double floorRate(const std::string& dir, const std::string& log) {
    const std::string source = DRAVELO_SOURCE_DIR "/../shared/bench/logcount.c";
    const std::string program = dir + "/logcount";
    if (std::system(("cc -O2 -o " + program + " " + source).c_str()) != 0) {
        std::printf("floor: cannot build %s\n", source.c_str());
        return 0;
    }
    const auto start = Clock::now();
    const int status = std::system((program + " " + log + " >" + dir + "/logcount.out").c_str());
    const double seconds = secondsSince(start);
    if (status != 0) return 0;
    report("floor: logcount.c (fgets + strtoul, -O2)", kFrames, seconds);
    return kFrames / seconds;
}

// The lines are split before the clock starts, so only parse is timed. Each cut skips two
// characters after a '\r', which relies on every line ending in CR LF. Text after the last '\r' is
// never parsed.
void parseAlone(const std::string& text) {
    std::vector<std::string_view> lines;
    lines.reserve(kFrames);
    for (size_t start = 0, end; (end = text.find('\r', start)) != std::string::npos;
         start = end + 2)
        lines.emplace_back(text.data() + start, end - start);
    LogParserXRB parser;
    CanFrame frame;
    size_t accepted = 0;
    const auto start = Clock::now();
    // parse returns a bool, which counts as 0 or 1 here.
    for (std::string_view line : lines) accepted += parser.parse(line, frame);
    const double seconds = secondsSince(start);
    if (accepted != static_cast<size_t>(kFrames))
        std::printf("parse: only %zu frames!\n", accepted);
    report("LogParserXRB::parse alone", kFrames, seconds);
}

// Opens the same file files times, and the clock stops when that many file-ended events have
// arrived. The frame check runs only for one file, where the last stored index must be kFrames - 1
// because indices start at 0.
double throughReaders(const std::string& log, int files) {
    MessageStore store;
    Parser plain;
    store.setTracker(&plain);
    RecordingEvents events;
    ReadManager manager;
    manager.setStore(&store);
    manager.setEvents(&events);
    const auto start = Clock::now();
    for (int i = 0; i < files; ++i) manager.openLogFile(log);
    events.waitForFileEnded(files);
    const double seconds = secondsSince(start);
    // Stopping the readers comes after the clock stops, so it is not part of the measured time.
    manager.stopAll();
    if (files == 1 && store.lastIndex() != kFrames - 1) std::printf("readers: frames missing!\n");
    const std::string what = files == 1 ? "whole file: ReadManager/LogReader/Reader -> store"
                                        : "8 files on 8 readers -> store";
    report(what.c_str(), double(kFrames) * files, seconds);
    return double(kFrames) * files / seconds;
}

// Loading the file into the store is not timed. The loop ends only when getFrame throws
// EndOfFileException, and a false return just skips that call. The timed part runs from
// constructing the producer to wait returning.
void writer(const std::string& log, const std::string& dir) {
    MessageStore store;
    {
        auto reader = LogReader::open(log, true);
        CanFrame f;
        try {
            for (;;)
                if (reader->getFrame(f)) store.add(f);
        } catch (const EndOfFileException&) {
        }
    }
    const auto start = Clock::now();
    // The last argument false gives a save of what is already stored, as the one-shot saves in
    // store_snapshot.cpp use it; a live save there passes true.
    LogProducer producer(store, nullptr, dir + "/written.log", false);
    producer.wait();
    report("LogProducer writing the stored frames", store.getRange(nullptr, nullptr),
           secondsSince(start));
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer library(argc, argv);
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new directory's name.
    char pattern[] = "/tmp/dravelo-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    const std::string log = dir + "/frames.log";
    const std::string text = generate(log);
    std::printf("generated %d data frames, %zu bytes, in %s\n", kFrames, text.size(), log.c_str());

    const double floor = floorRate(dir, log);
    parseAlone(text);
    const double whole = throughReaders(log, 1);
    throughReaders(log, 8);
    writer(log, dir);
    // The ratio is printed only when the floor program both built and ran.
    if (floor > 0) std::printf("whole file / floor = %.2f (goal: at least 0.33)\n", whole / floor);

    // Removes the generated log, the floor program, its output and the written copy.
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
