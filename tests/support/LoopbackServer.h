#pragma once

#include <string>
#include <thread>
#include <vector>

// A TCP server on 127.0.0.1 for one connection, run by its own thread from a
// script: it accepts, reads the request up to its empty line, sends each
// step's bytes after the step's pause, and then ends as told. Nothing it does
// reaches beyond this machine. Every wait is bounded, so a test whose client
// misbehaves fails instead of hanging.
class LoopbackServer {
public:
    struct Step {
        std::string bytes;
        int pauseMs = 0;  // before the bytes are sent
    };
    enum class Ending {
        Close,        // close the connection after the script
        Hold,         // keep it open, sending nothing, until the client leaves
        SendForever,  // repeat the last step's bytes until the client leaves
        NoRequest,    // close at once after accepting, reading nothing
    };

    LoopbackServer(std::vector<Step> script, Ending ending);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned short port() const { return port_; }
    // Stops the server and returns the request it received.
    std::string finish();

private:
    void run();
    bool pause(int ms);  // false when told to stop
    bool readRequest(int fd);
    void end(int fd);

    std::vector<Step> script_;
    Ending ending_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    unsigned short port_ = 0;
    std::string request_;
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections for as long as this lives:
// bound, so nobody else gets it, but not listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    unsigned short port() const { return port_; }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
};

// A port on 127.0.0.1 that neither accepts nor refuses new connections: it
// listens, but its queue of connections waiting to be accepted is kept full,
// so the system drops further connection requests unanswered.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    unsigned short port() const { return port_; }

private:
    int fd_ = -1;
    std::vector<int> fillers_;
    unsigned short port_ = 0;
};
