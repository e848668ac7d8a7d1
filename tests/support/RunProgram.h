#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

// Runs a program of the build with arguments (no shell quoting needed) and
// collects what it printed and its exit status.
struct ProgramResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    bool timedOut = false;  // it was killed at its time-out
    std::string out;
    std::string err;
};

struct RunOptions {
    std::vector<std::string> env;  // "NAME=value" added to the environment
    int timeoutSeconds = 0;        // killed after this long; 0: waits as long as it runs
};

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args);
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options);

// A program started in the background, for a test that acts while it runs.
// Its result is taken with finish(); it is killed if that never happens.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args,
                   const RunOptions& options = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits for it to end (killing it at the time-out) and collects its output.
    ProgramResult finish();

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int timeoutSeconds_;
};
