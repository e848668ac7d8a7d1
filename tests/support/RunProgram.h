#pragma once

#include <string>
#include <vector>

// Runs a program of the build with arguments (no shell quoting needed) and
// collects what it printed and its exit status.
struct ProgramResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args);
