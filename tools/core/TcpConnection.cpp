/*
 * Wraps one non-blocking POSIX socket descriptor. connect, sendAll and receive each try the call
 * first; when it would block, they wait on poll through waitFor for at most the given time. fd_ is
 * -1 while closed. close and the destructor release the descriptor, and connect closes any earlier
 * connection first.
 */
#include "tools/core/TcpConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/sckaddr.h>

#include <cerrno>

namespace {

// True when `events` came before the wait ended; an interrupted wait goes on.
bool waitFor(int fd, short events, int waitMs) {
    pollfd p{fd, events, 0};
    int rc;
    // A negative wait is passed as 0, so poll returns at once instead of waiting without limit; an
    // EINTR restarts the wait with the full time.
    while ((rc = poll(&p, 1, waitMs < 0 ? 0 : waitMs)) < 0 && errno == EINTR) {
    }
    return rc > 0;
}

}  // namespace

TcpConnection::~TcpConnection() {
    close();
}

void TcpConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TcpConnection::connect(const wxIPV4address& address, int waitMs) {
    close();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (::connect(fd_, address.GetAddressData(),
                  static_cast<socklen_t>(address.GetAddressDataLen())) == 0)
        return true;
    // EINPROGRESS or EINTR means the connection is still being made; any other error fails at
    // once.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    if (!waitFor(fd_, POLLOUT, waitMs)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    // Writability alone does not mean success; SO_ERROR gives the outcome of the pending connect.
    return getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool TcpConnection::sendAll(const char* data, size_t size, int waitMs) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
        const ssize_t n = send(fd_, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd_, POLLOUT, waitMs)) return false;
        } else {
            return false;
        }
    }
    return true;
}

long TcpConnection::receive(char* buffer, size_t size, int waitMs) {
    for (;;) {
        const ssize_t n = recv(fd_, buffer, size, 0);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!waitFor(fd_, POLLIN, waitMs)) return -1;
    }
}
