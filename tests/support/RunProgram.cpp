/*
 * Runs a program as a child process with its standard output and error sent to files in a
 * temporary directory, then collects them. RunningProgram starts the child in its constructor.
 * finish waits for it, with an optional deadline after which it is killed, and reads both files.
 * The destructor kills and reaps a child whose result was never taken. runProgram is a start
 * followed at once by finish.
 */
#include "tests/support/RunProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// The environment with the settings given in place of those of the same names.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so the setting "TZ=UTC" replaces the entry "TZ=Europe" but not
        // "TZX=1"; the settings themselves are appended after the kept entries.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& s : settings)
            replaced = replaced || s.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

pid_t start(const std::string& program, const std::vector<std::string>& args,
            const RunOptions& options, const std::string& outPath, const std::string& errPath) {
    // Made before the fork: the child only opens, duplicates and executes.
    const std::vector<std::string> env = environmentWith(options.env);
    // These pointers point into env, args and program, which all still exist when execve runs in
    // the child.
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failure to set up the output files ends the child with status 127, as a failed execve
        // below does, and finish reports that as the exit status.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The wait status; the child is killed once the time-out (if any) has passed.
int reap(pid_t pid, int timeoutSeconds, bool& timedOut) {
    int status = 0;
    if (timeoutSeconds <= 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        // WNOHANG returns 0 while the child still runs; a wait error other than EINTR gives up
        // with the status as it stands.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return status;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    timedOut = true;
    // The child is killed only after the deadline, and the blocking wait that follows reaps it so
    // that no zombie remains.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    return runProgram(program, args, RunOptions());
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options) {
    return RunningProgram(program, args, options).finish();
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const RunOptions& options)
    : timeoutSeconds_(options.timeoutSeconds) {
    pid_ = start(program, args, options, dir_.file("out"), dir_.file("err"));
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

ProgramResult RunningProgram::finish() {
    ProgramResult result;
    if (pid_ <= 0) return result;
    const int status = reap(pid_, timeoutSeconds_, result.timedOut);
    // Cleared at once so the destructor never signals a pid that has already been reaped and could
    // be reused.
    pid_ = -1;
    // A time-out gives -1 even when the status shows a normal exit, as when the child ended
    // between the last poll and the kill.
    result.status = WIFEXITED(status) && !result.timedOut ? WEXITSTATUS(status) : -1;
    result.out = readWholeFile(dir_.file("out"));
    result.err = readWholeFile(dir_.file("err"));
    return result;
}
