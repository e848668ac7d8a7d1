#pragma once

#include <map>
#include <string>

class EventLoop;
class Simulator;

// The control socket: a line of text in, one line of text out, for faults and
// settings (sim/README.md lists the commands).
class ControlServer {
public:
    ControlServer(EventLoop& loop, Simulator& sim) : loop_(loop), sim_(sim) {}
    ~ControlServer();

    bool start(const std::string& path, std::string& error);
    void shutdown();

private:
    void accept();
    void onReadable(int fd);
    void drop(int fd);

    EventLoop& loop_;
    Simulator& sim_;
    std::string path_;
    int listenFd_ = -1;
    std::map<int, std::string> clients_;  // descriptor -> unfinished input
};

// Carries out one control line; the reply starts with "ok" or "error".
std::string runControlCommand(Simulator& sim, const std::string& line);
