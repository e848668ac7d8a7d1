#pragma once

#include <cstddef>

class wxIPV4address;

// A TCP connection whose every wait is bounded and that never runs the event
// loop while it waits. (The library's own socket class offers either real
// blocking, where its time-outs do not hold on this platform and a silent
// peer blocks for the system's minutes, or waits that dispatch window events
// halfway through the caller's command; neither fits a check run from a menu
// command on the GUI thread.)
class TcpConnection {
public:
    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Starts the connection without waiting and, when it is not made at
    // once, waits up to waitMs for it. False when it is not there by then.
    bool connect(const wxIPV4address& address, int waitMs);

    // Sends all bytes, waiting up to waitMs whenever the connection cannot
    // take more. False on an error or a time-out.
    bool sendAll(const char* data, size_t size, int waitMs);

    // Waits up to waitMs for bytes and reads some of them. Returns their
    // count, 0 when the peer has closed the connection, -1 on a time-out or
    // an error.
    long receive(char* buffer, size_t size, int waitMs);

    void close();

private:
    int fd_ = -1;
};
