/*
 * Loopback test servers. LoopbackServer's thread serves a single connection; each of its waits
 * also polls a stop pipe, so finish writes one byte there to wake whatever wait is running, joins
 * the thread and only then reads request_. RefusingPort and UnansweredPort just hold sockets on a
 * port the system picks.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// No wait of the server's lasts longer than this.
constexpr int kLongestWaitMs = 60000;

int boundLoopbackSocket(unsigned short& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(std::vector<Step> script, Ending ending)
    : script_(std::move(script)), ending_(ending) {
    listenFd_ = boundLoopbackSocket(port_);
    // The pipe is only a signal: its byte is never read, so once written it wakes every later poll
    // on it.
    if (listen(listenFd_, 4) != 0 || pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("listen");
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
    finish();
    close(listenFd_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::string LoopbackServer::finish() {
    if (thread_.joinable()) {
        const char c = 's';
        // Without the byte the thread could sit in a wait for up to a minute, so a failed write
        // aborts instead of joining.
        if (write(stopPipe_[1], &c, 1) != 1) std::abort();
        thread_.join();
    }
    return request_;
}

bool LoopbackServer::pause(int ms) {
    pollfd p{stopPipe_[0], POLLIN, 0};
    // True only when the whole wait passed without the stop byte; a poll error also counts as a
    // stop.
    return poll(&p, 1, ms) == 0;
}

bool LoopbackServer::readRequest(int fd) {
    char buf[1024];
    // Stops at the blank line ending the headers; bytes past it that came in the same recv stay in
    // request_.
    while (request_.find("\r\n\r\n") == std::string::npos) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(p, 2, kLongestWaitMs) <= 0 || p[1].revents) return false;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        request_.append(buf, static_cast<size_t>(n));
    }
    return true;
}

void LoopbackServer::run() {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    // On a timeout or a stop before any client connects, nothing is served.
    if (poll(p, 2, kLongestWaitMs) <= 0 || p[1].revents) return;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (ending_ != Ending::NoRequest && readRequest(fd)) {
        bool going = true;
        for (const Step& step : script_) {
            // going records whether the script ran to its end; a stop during a pause or a failed
            // send skips the ending.
            if (step.pauseMs > 0 && !(going = pause(step.pauseMs))) break;
            if (send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0) {
                going = false;
                break;
            }
        }
        if (going) end(fd);
    }
    close(fd);
}

void LoopbackServer::end(int fd) {
    if (ending_ == Ending::SendForever && !script_.empty()) {
        const std::string& bytes = script_.back().bytes;
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestWaitMs);
        // pause(0) looks for the stop byte without waiting; the loop also ends after a minute, or
        // when a send fails because the client has gone.
        while (pause(0) && std::chrono::steady_clock::now() < until)
            if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return;
    } else if (ending_ == Ending::Hold) {
        // Until the client closes its end (or resets it) or the test stops us.
        char buf[256];
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (poll(p, 2, kLongestWaitMs) <= 0 || p[1].revents) return;
            // What the client sends is read and dropped; 0 means the client closed, below 0 means
            // an error such as a reset.
            if (recv(fd, buf, sizeof buf, 0) <= 0) return;
        }
    }
}

RefusingPort::RefusingPort() {
    fd_ = boundLoopbackSocket(port_);
}
RefusingPort::~RefusingPort() {
    close(fd_);
}

UnansweredPort::UnansweredPort() {
    fd_ = boundLoopbackSocket(port_);
    if (listen(fd_, 0) != 0) throw std::runtime_error("listen");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port_);
    // More than the queue holds; the ones left over stay half-open.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so a connect that the system leaves unanswered returns EINPROGRESS instead
        // of waiting.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) throw std::runtime_error("socket");
        fillers_.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
            errno != EINPROGRESS)
            throw std::runtime_error("connect");
    }
}

UnansweredPort::~UnansweredPort() {
    for (int fd : fillers_) close(fd);
    close(fd_);
}
