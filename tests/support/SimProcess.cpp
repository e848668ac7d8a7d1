/*
 * Runs the simulator for one test. The constructor spawns it with its standard output on a pipe,
 * waits for a "ready" line there, then connects to the Unix socket "control" in its directory, and
 * sets ready_ only when every step worked. control sends one line and reads one reply line, and
 * show picks a key=value word out of a "show" reply. stop closes the socket, sends SIGTERM and
 * reaps the process; the destructor fails the test when that status is not 0.
 */
#include "tests/support/SimProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace {
// Bounds that only keep a broken simulator from hanging a test; nothing
// depends on them being short.
constexpr int kStartBoundMs = 30000;
constexpr int kReplyBoundMs = 30000;

// Reads one byte per read so that nothing after the newline is taken from the descriptor; returns
// false when a single wait times out, at end of input, or on a read error.
bool readLine(int fd, std::string& line, int boundMs) {
    line.clear();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, boundMs) <= 0) return false;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
}
}  // namespace

std::string SimProcess::binaryPath() {
    return std::string(DRAVELO_BINARY_DIR) + "/queltacan-sim";
}

SimProcess::SimProcess(int cards, const std::vector<std::string>& extraArgs) {
    ::setenv("QUELTACAN_DIR", dir_.path().c_str(), 1);
    std::vector<std::string> args{binaryPath(), "--dir", dir_.path(), "--cards",
                                  std::to_string(cards)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Both ends close on exec; the dup2 action gives the child a copy as its standard output. The
    // parent then closes its write end, so a simulator that exits gives readLine end of input
    // rather than a wait.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    if (spawned != 0) {
        pid_ = -1;
        error_ = "cannot start " + args[0];
        return;
    }
    std::string line;
    if (!readLine(out_, line, kStartBoundMs) || line != "ready") {
        error_ = "no \"ready\" line, got \"" + line + "\"";
        return;
    }
    control_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir_.path() + "/control";
    // address was zero-filled and at most size-1 bytes are copied, so sun_path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error_ = "cannot reach the control socket";
        return;
    }
    ready_ = true;
}

SimProcess::~SimProcess() {
    // A simulator that does not end cleanly (a sanitizer report, a crash)
    // fails the test that ran it.
    const bool wasRunning = pid_ > 0;
    if (stop() != 0 && wasRunning && ready_) ADD_FAILURE() << "queltacan-sim did not exit cleanly";
    if (out_ >= 0) ::close(out_);
}

std::string SimProcess::control(const std::string& line) {
    if (control_ < 0) return "error no control connection";
    const std::string text = line + "\n";
    if (::send(control_, text.data(), text.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(text.size()))
        return "error send failed";
    std::string reply;
    if (!readLine(control_, reply, kReplyBoundMs)) return "error no reply";
    return reply;
}

long long SimProcess::show(int portIndex, const std::string& key) {
    std::istringstream words(control("show " + std::to_string(portIndex)));
    for (std::string word; words >> word;) {
        // Matching "key=" with the sign stops "req" from matching "requests=5"; base 0 lets
        // strtoll read a hexadecimal "0x40".
        if (word.compare(0, key.size() + 1, key + "=") == 0)
            return std::strtoll(word.c_str() + key.size() + 1, nullptr, 0);
    }
    return -1;
}

int SimProcess::stop() {
    if (control_ >= 0) {
        ::close(control_);
        control_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
    }
    return exitStatus_;
}
