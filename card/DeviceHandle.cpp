/*
 * Carries device requests over a Unix-domain SOCK_SEQPACKET connection to the driver: open
 * connects to the socket path of a device name, start sends one request message holding its input
 * bytes, and wait or cancel then read driver messages until the completion or acknowledgement of
 * that request arrives. Each message is one packet, so a reply header and its payload come in a
 * single receive and are parsed from one buffer. Request ids come from a counter kept per handle,
 * and a completion is copied into a request's buffer only when it names that request's id;
 * anything else is dropped.
 */
#include "card/DeviceHandle.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "card/DevicePaths.h"
#include "card/DriverProtocol.h"

namespace {
using Clock = std::chrono::steady_clock;

// Once the deadline has passed this returns 0 so that poll returns at once; a negative timeout
// would make poll block with no limit.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The header of a message from the driver; false for one too short to hold it.
bool replyOf(const uint8_t* message, long length, wire::ReplyHeader& reply) {
    if (length < static_cast<long>(sizeof reply)) return false;
    std::memcpy(&reply, message, sizeof reply);
    return true;
}

// Copies a completion of the request into the request's buffer.
void take(DeviceHandle::Request& request, const wire::ReplyHeader& reply, const uint8_t* message,
          long length) {
    uint32_t count = reply.byteCount;
    const uint32_t carried = static_cast<uint32_t>(length - sizeof reply);
    // The copy is capped twice, by the bytes the packet really carried after its header and by the
    // request's capacity: a byteCount of 300 in a packet carrying 100 bytes, for a 64-byte buffer,
    // copies 64.
    if (count > carried) count = carried;
    if (count > request.capacity) count = request.capacity;
    if (count > 0) std::memcpy(request.buffer, message + sizeof reply, count);
    request.transferred = count;
    request.completedAtOnce = (reply.flags & wire::COMPLETED_AT_ONCE) != 0;
}
}  // namespace

bool DeviceHandle::open(const char* deviceName, int& error) {
    // Any earlier connection is released first, so a failed open leaves the handle closed.
    close();
    const std::string path = devicePathFromName(deviceDirectory(), deviceName);
    sockaddr_un address{};
    if (path.empty()) {
        error = ENOENT;
        return false;
    }
    // sun_path has to hold the path plus its terminating null, hence the >= test.
    if (path.size() >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // SOCK_CLOEXEC keeps the descriptor out of child processes started later.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void DeviceHandle::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int DeviceHandle::start(Request& request, uint32_t controlCode, void* buffer, uint32_t bytesIn,
                        uint32_t capacity) {
    if (fd_ < 0) return EBADF;
    if (bytesIn > wire::MAX_PAYLOAD || (bytesIn > 0 && !buffer)) return EINVAL;
    // Resetting the request first means a transferred count or completedAtOnce flag from an
    // earlier use never survives; ids start at 1 and grow by one with each start.
    request = Request();
    request.id = nextId_++;
    request.buffer = static_cast<uint8_t*>(buffer);
    request.capacity = capacity;

    // Header and input bytes are packed into one buffer and sent with a single send, since the
    // driver reads each send as one whole packet; because bytesIn was checked against MAX_PAYLOAD,
    // the copy fits MAX_MESSAGE.
    uint8_t message[wire::MAX_MESSAGE];
    const wire::RequestHeader header{wire::MSG_REQUEST, request.id, controlCode, bytesIn, capacity};
    std::memcpy(message, &header, sizeof header);
    if (bytesIn > 0) std::memcpy(message + sizeof header, buffer, bytesIn);
    const size_t length = sizeof header + bytesIn;
    ssize_t sent;
    do {
        // MSG_NOSIGNAL makes a vanished driver show up as an EPIPE error instead of a SIGPIPE, and
        // an interrupted send is simply repeated.
        sent = ::send(fd_, message, length, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return errno;
    // A partial send counts as a failure and is reported as EIO.
    return sent == static_cast<ssize_t>(length) ? 0 : EIO;
}

DeviceHandle::Received DeviceHandle::receive(int timeoutMs, uint8_t* message, long& length) {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, timeoutMs);
    // An interrupted poll counts as Nothing, so the caller checks its deadline and loops.
    if (ready < 0) return errno == EINTR ? Received::Nothing : Received::Broken;
    if (ready == 0) return Received::Nothing;
    // poll has already reported the socket readable, so MSG_DONTWAIT only guards against a
    // spurious wakeup, whose EAGAIN then counts as nothing.
    ssize_t n = ::recv(fd_, message, wire::MAX_MESSAGE, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Received::Nothing;
    if (n <= 0) return Received::Broken;  // the driver went away
    length = n;
    return Received::Message;
}

uint32_t DeviceHandle::wait(Request& request, uint32_t ms) {
    if (fd_ < 0) return WAIT_FAILURE;
    const bool forever = ms == WAIT_FOREVER;
    // With WAIT_FOREVER the deadline is computed but never read, because poll gets -1.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    uint8_t message[wire::MAX_MESSAGE];
    for (;;) {
        const int timeout = forever ? -1 : remainingMs(deadline);
        long length = 0;
        switch (receive(timeout, message, length)) {
            case Received::Broken:
                return WAIT_FAILURE;
            case Received::Nothing:
                // An empty poll return before the deadline, such as one cut short by a signal,
                // loops again with the time that is left.
                if (!forever && Clock::now() >= deadline) return WAIT_TIMED_OUT;
                continue;
            case Received::Message:
                break;
        }
        wire::ReplyHeader reply;
        // A packet too short to hold a header is skipped instead of ending the wait.
        if (!replyOf(message, length, reply)) continue;
        // Completions of requests cancelled earlier, and stray acknowledgements,
        // belong to no one any more.
        if (reply.kind != wire::MSG_COMPLETION || reply.requestId != request.id) continue;
        take(request, reply, message, length);
        return WAIT_DONE;
    }
}

bool DeviceHandle::cancel(Request& request) {
    if (fd_ < 0) return false;
    // The cancel reuses the request header layout, with code and sizes set to zero.
    const wire::RequestHeader header{wire::MSG_CANCEL, request.id, 0, 0, 0};
    if (::send(fd_, &header, sizeof header, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof header))
        return false;
    // Drain up to the acknowledgement. A completion of this request that
    // crossed the cancel on its way is its result: the driver has handed its
    // frame over and will not send it again. Should the driver not acknowledge
    // in time, a completion arriving later is dropped: only the wait or the
    // cancel of its own request copies.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CANCEL_ACK_WAIT_MS);
    uint8_t message[wire::MAX_MESSAGE];
    for (;;) {
        long length = 0;
        // Unlike wait, the deadline here is always finite, bounded by CANCEL_ACK_WAIT_MS.
        Received got = receive(remainingMs(deadline), message, length);
        if (got == Received::Broken) return false;
        if (got == Received::Nothing) {
            if (Clock::now() >= deadline) return false;
            continue;
        }
        wire::ReplyHeader reply;
        // Replies naming other ids belong to earlier requests and are skipped.
        if (!replyOf(message, length, reply) || reply.requestId != request.id) continue;
        // An acknowledgement that arrives first means the driver will send no completion, so
        // nothing was transferred.
        if (reply.kind == wire::MSG_CANCEL_ACK) return false;
        if (reply.kind == wire::MSG_COMPLETION) {
            // Its acknowledgement still follows; the next wait drops it.
            take(request, reply, message, length);
            return true;
        }
    }
}
