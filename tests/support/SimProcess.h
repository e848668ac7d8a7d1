#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

// A card simulator of its own for one test: build/queltacan-sim started on a
// fresh directory, which QUELTACAN_DIR then names for the card layer. Waits for
// its "ready" line; stops it with SIGTERM when it goes.
class SimProcess {
public:
    explicit SimProcess(int cards = 1, const std::vector<std::string>& extraArgs = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // False (with the reason in error()) when it did not come up.
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    const std::string& dir() const { return dir_.path(); }

    // One line to the control socket and its reply, without the line end.
    std::string control(const std::string& line);
    // The value of one key of "show PORT" (for example "requests").
    long long show(int portIndex, const std::string& key);

    // Sends SIGTERM and returns the exit status (-1 when it did not exit
    // normally); further calls return the same.
    int stop();

    static std::string binaryPath();

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int out_ = -1;      // its standard output
    int control_ = -1;  // the control connection
    bool ready_ = false;
    int exitStatus_ = -1;
    std::string error_;
};
