// Zero-loss capture at full bus rate: queltacan-sim (built beside this
// program) floods 8 ports at 1,000,000 bit/s, and the program's own capture
// path (ReadManager::openCanPort, reader threads, card layer, store with the
// default decoder) captures them for 10 seconds (or the seconds given as the
// first argument). Checks that every frame of each port is stored in order
// without a sequence gap, that the simulator counted no overrun, and that at
// least 95 % of the frames the bus time allows (112 bits each: 8,929 a
// second per port) were captured. Prints frames per second and CPU time per
// frame, for this process and for the simulator, and the machine's load.
// Exit status 0 when every check holds.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppCore.h"
#include "capture/Utils.h"
#include "tests/support/CaptureDoubles.h"

extern char** environ;

namespace {

constexpr int kPorts = 8;
constexpr double kBitsPerFrame = 112;
constexpr double kBitRate = 1000000;

using Clock = std::chrono::steady_clock;

// CPU time of this whole process, user plus system, so the reader threads' work counts; main reads
// it again after stopAll so it includes everything they did.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User plus system time of another process, from /proc.
double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field, the command name in parentheses, may itself hold ')' or blanks, so parsing
    // starts after the last ')' and its following blank, at field 3.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 14 and 15 are user and system time in clock ticks; 250 and 50 ticks at 100 ticks a
    // second give 3.0 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::string directoryOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

class Simulator {
public:
    bool start(const std::string& dir) {
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return false;
        // The executable's directory is cut twice, so the simulator is looked for one level above
        // it: for x/bench/capture_flood the path is x/queltacan-sim.
        std::vector<std::string> args = {directoryOf(directoryOf(self)) + "/queltacan-sim", "--dir",
                                         dir, "--cards", std::to_string(kPorts / 2)};
        for (int p = 0; p < kPorts; ++p) {
            args.push_back("--traffic");
            args.push_back(std::to_string(p) + ":flood");
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe, so its first line can be read here as the
        // sign it has started.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            std::fprintf(stderr, "cannot start %s\n", argv[0]);
            pid_ = -1;
            return false;
        }
        char line[16] = {};
        const ssize_t n = ::read(out[0], line, sizeof line - 1);
        ::close(out[0]);
        // Only a reply starting with ready counts; the control socket in the directory is
        // connected afterwards, and start fails if that connect fails.
        if (n <= 0 || std::strncmp(line, "ready", 5) != 0) return false;
        control_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/control", dir.c_str());
        return ::connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    ~Simulator() {
        if (control_ >= 0) ::close(control_);
        // waitpid after SIGTERM collects the child so no zombie remains when the benchmark ends.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }

    // One key of "show PORT".
    long long show(int port, const std::string& key) {
        const std::string request = "show " + std::to_string(port) + "\n";
        if (::write(control_, request.data(), request.size()) < 0) return -1;
        std::string reply;
        char c;
        while (::read(control_, &c, 1) == 1 && c != '\n') reply += c;
        // For a reply such as port 3 received=9000 overruns=0, the key overruns is found at its
        // leading blank and the number starts key.size() + 2 characters later; a missing key or
        // failed write gives -1, which fails the overrun check.
        const size_t at = reply.find(" " + key + "=");
        return at == std::string::npos ? -1 : std::atoll(reply.c_str() + at + key.size() + 2);
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int control_ = -1;
};

struct PortTally {
    long long frames = 0;
    long long gaps = 0;
    long long outOfOrder = 0;
    bool seen = false;
    uint32_t last = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    wxInitializer library;
    char dirTemplate[] = "/tmp/capture-flood-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 2;
    const std::string dir = dirTemplate;
    // Overwrites any QUELTACAN_DIR already set, naming the same directory the simulator is given
    // with --dir.
    setenv("QUELTACAN_DIR", dir.c_str(), 1);

    int status = 0;
    {
        // Declared before events and core, so both are destroyed first on every exit from this
        // block, early returns included: the core's destructor stops the readers before the events
        // go and before the simulator is terminated.
        Simulator sim;
        if (!sim.start(dir)) {
            std::fprintf(stderr, "the simulator did not come up\n");
            return 2;
        }
        RecordingEvents events;
        AppCore core;
        core.createStore();
        core.connectCapture(&events, nullptr);
        core.setDecoder(2);  // the program's default mode
        ReadManager& readers = core.readManager();

        const double cpuBefore = cpuSeconds();
        const double simCpuBefore = processCpuSeconds(sim.pid());
        readers.resetStartTime();
        const Clock::time_point start = Clock::now();
        for (int p = 0; p < kPorts; ++p)
            if (!readers.openCanPort(p, 0)) return 2;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        // Stopped before CPU time and the store are read, so no reader adds frames or time during
        // the tally.
        readers.stopAll();
        const double cpu = cpuSeconds() - cpuBefore;
        const double simCpu = processCpuSeconds(sim.pid()) - simCpuBefore;

        PortTally tally[kPorts];
        long long stored = 0, foreign = 0;
        MessageStore& store = *core.store();
        // last starts at -1 so the loop runs no times if getRange leaves the values as they are.
        int32_t first = 0, last = -1;
        store.getRange(&first, &last);
        for (int32_t i = first; i <= last; ++i) {
            CanFrame f;
            store.get(i, f);
            ++stored;
            // Only a frame on ports 0 to 7 whose id is 0x100 plus its port is tallied, so port 5
            // needs 0x105; any other frame counts as foreign and fails the run.
            if (f.port >= kPorts || f.id != 0x100u + f.port) {
                ++foreign;
                continue;
            }
            PortTally& t = tally[f.port];
            const uint32_t sequence = getU32(f.data);
            // A first sequence other than 0 counts as a gap: the frames before it were not stored.
            if (!t.seen && sequence != 0) ++t.gaps;
            // After 41, a 43 counts as a gap and a 40 or a repeated 41 as out of order; the
            // unsigned addition lets 0xFFFFFFFF be followed by 0 without a gap.
            if (t.seen && sequence != t.last + 1) ++(sequence > t.last ? t.gaps : t.outOfOrder);
            t.seen = true;
            t.last = sequence;
            ++t.frames;
        }

        // 112 bits per frame at 1,000,000 bit/s is 8,928.6 frames a second, so 89,286 in a
        // 10-second run, of which each port must store 95 %, about 84,821.
        const double allowed = wall * kBitRate / kBitsPerFrame;
        std::printf("capture_flood: %d ports at 1,000,000 bit/s for %.2f s (load average %s)\n",
                    kPorts, wall, loadAverage().c_str());
        bool good = foreign == 0 && stored > 0;
        for (int p = 0; p < kPorts; ++p) {
            const long long overruns = sim.show(p, "overruns");
            const long long received = sim.show(p, "received");
            const double share = tally[p].frames / allowed;
            const bool portGood =
                tally[p].gaps == 0 && tally[p].outOfOrder == 0 && overruns == 0 && share >= 0.95;
            good = good && portGood;
            std::printf(
                "  port %d: %lld frames stored (%.1f %% of the %.0f the bus time allows), "
                "%lld gaps, %lld out of order, %lld overruns, %lld received by the card "
                "(%lld unread at stop) %s\n",
                p, tally[p].frames, 100 * share, allowed, tally[p].gaps, tally[p].outOfOrder,
                overruns, received, received - tally[p].frames, portGood ? "ok" : "FAILED");
        }
        std::printf("  total: %lld frames, %.0f frames/s; goal %.0f frames/s (95 %%)\n", stored,
                    stored / wall, 0.95 * allowed * kPorts / wall);
        std::printf(
            "  CPU time per frame: capture process %.2f us (%.2f s), simulator %.2f us "
            "(%.2f s)\n",
            cpu / stored * 1e6, cpu, simCpu / stored * 1e6, simCpu);
        std::printf("  %s\n", good ? "PASS" : "FAIL");
        status = good ? 0 : 1;
        core.shutdown();
    }
    rmdir(dir.c_str());
    return status;
}
