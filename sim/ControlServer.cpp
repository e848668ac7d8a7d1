/*
 * Serves the control protocol on a Unix stream socket registered with the event loop. start binds
 * and listens, and accept adds each client with an empty input buffer. onReadable gathers bytes,
 * runs each complete line through runControlCommand and writes back the reply. drop and shutdown
 * unregister and close descriptors. Every socket is non-blocking, so each handler reads until
 * EAGAIN.
 */
#include "sim/ControlServer.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/EventLoop.h"

namespace {
// A client that sends a line longer than this is not speaking the protocol.
constexpr size_t kMaxLine = 4096;
}  // namespace

ControlServer::~ControlServer() {
    shutdown();
}

bool ControlServer::start(const std::string& path, std::string& error) {
    sockaddr_un address{};
    // sun_path must also hold the terminating null, hence >=.
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ::unlink(path.c_str());
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        error = "cannot listen at " + path + ": " + std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // The path is kept so shutdown can remove the socket file.
    path_ = path;
    loop_.watch(listenFd_, [this] { accept(); });
    return true;
}

void ControlServer::shutdown() {
    while (!clients_.empty()) drop(clients_.begin()->first);
    if (listenFd_ >= 0) {
        loop_.unwatch(listenFd_);
        ::close(listenFd_);
        ::unlink(path_.c_str());
        listenFd_ = -1;
    }
}

void ControlServer::accept() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // This ends once no connection is waiting, and also on any other error.
        if (fd < 0) return;
        // operator[] creates the client's empty input buffer.
        clients_[fd];
        loop_.watch(fd, [this, fd] { onReadable(fd); });
    }
}

void ControlServer::drop(int fd) {
    loop_.unwatch(fd);
    ::close(fd);
    clients_.erase(fd);
}

void ControlServer::onReadable(int fd) {
    auto it = clients_.find(fd);
    // Readiness for a descriptor that was already dropped is ignored.
    if (it == clients_.end()) return;
    char chunk[1024];
    for (;;) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // A return of 0 means the peer closed. Any other error also drops the client.
        if (n <= 0) {
            drop(fd);
            return;
        }
        it->second.append(chunk, static_cast<size_t>(n));
    }
    std::string& input = it->second;
    size_t end;
    while ((end = input.find('\n')) != std::string::npos) {
        std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        // Lines may end in CRLF as well as LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string reply = runControlCommand(sim_, line) + "\n";
        // Replies are short and the client waits for each: a client that
        // cannot take one is dropped.
        if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
            static_cast<ssize_t>(reply.size())) {
            drop(fd);
            return;
        }
    }
    // Only the unfinished rest is checked, after every complete line has been answered. A partial
    // line over 4096 bytes drops the client.
    if (input.size() > kMaxLine) drop(fd);
}
