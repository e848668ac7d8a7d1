/*
 * One client handle of the simulated device, where each recv is taken as one whole message. Cancel
 * messages are acted on here. Requests are checked and passed to Simulator::handleRequest, and any
 * not answered at once are stored with keep. complete later sends the completion and forgets the
 * request. cancel, forget and dropAll also cancel its timer and remove a frame waiter. A failed
 * send marks the connection broken, and onReadable then returns false so the handle is closed.
 */
#include "sim/DeviceConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/Simulator.h"

DeviceConnection::~DeviceConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool DeviceConnection::onReadable() {
    uint8_t message[wire::MAX_MESSAGE + 16];
    for (;;) {
        ssize_t n = ::recv(fd_, message, sizeof message, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // Returns false when a send broke while messages were handled.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return !broken_;
        if (n <= 0) return false;
        if (!handleMessage(message, static_cast<size_t>(n))) return false;
        if (broken_) return false;
    }
}

bool DeviceConnection::handleMessage(const uint8_t* message, size_t length) {
    wire::RequestHeader header;
    // A malformed message ends the handle: the peer does not speak the protocol.
    if (length < sizeof header) return false;
    std::memcpy(&header, message, sizeof header);
    if (header.kind == wire::MSG_CANCEL) {
        cancel(header.requestId);
        return true;
    }
    if (header.kind != wire::MSG_REQUEST) return false;
    // The payload must be exactly the bytes after the header and no more than MAX_PAYLOAD. The
    // earlier length check keeps the subtraction from wrapping.
    if (header.bytesIn > wire::MAX_PAYLOAD || header.bytesIn != length - sizeof header)
        return false;
    // Reusing the id of a pending request ends the handle.
    if (pending_.count(header.requestId)) return false;
    PendingRequest request;
    request.id = header.requestId;
    request.controlCode = header.controlCode;
    request.bytesIn = header.bytesIn;
    // The capacity is clamped so any reply fits the MAX_PAYLOAD buffer that send builds.
    request.capacity = std::min<uint32_t>(header.outCapacity, wire::MAX_PAYLOAD);
    std::memcpy(request.buffer, message + sizeof header, header.bytesIn);
    sim_.handleRequest(*this, request);
    return true;
}

PendingRequest* DeviceConnection::find(uint32_t requestId) {
    auto it = pending_.find(requestId);
    return it == pending_.end() ? nullptr : &it->second;
}

PendingRequest& DeviceConnection::keep(const PendingRequest& request) {
    // Any earlier entry with this id is overwritten. The reference returned is to the stored copy.
    return pending_[request.id] = request;
}

void DeviceConnection::forget(uint32_t requestId) {
    auto it = pending_.find(requestId);
    if (it == pending_.end()) return;
    sim_.loop().cancelTimer(it->second.timer);
    if (it->second.waitsForFrame) sim_.removeWaiter(port_, id_, requestId);
    pending_.erase(it);
}

void DeviceConnection::complete(PendingRequest& request, uint32_t byteCount) {
    const uint32_t id = request.id;
    // The id and cancel flag are copied first because forget may destroy the stored request that
    // this reference points to.
    const bool ackAfter = request.cancelAsked;
    // Example: capacity 16 and byteCount 24 send 16 bytes.
    const uint32_t count = std::min(byteCount, request.capacity);
    const wire::ReplyHeader header{wire::MSG_COMPLETION, id,
                                   request.atOnce ? wire::COMPLETED_AT_ONCE : 0u, count};
    send(header, request.buffer, count);
    forget(id);  // the request may be a copy that was never kept
    if (ackAfter) send(wire::ReplyHeader{wire::MSG_CANCEL_ACK, id, 0, 0}, nullptr, 0);
}

void DeviceConnection::cancel(uint32_t requestId) {
    PendingRequest* request = find(requestId);
    // A timed delayed request stays pending. Its later completion sends the acknowledgement
    // because cancelAsked is now set.
    if (request && request->delayed) {
        request->cancelAsked = true;
        // A completion held for its cancel goes out now, ahead of the
        // acknowledgement; a timed one keeps its time.
        if (request->timer == 0) complete(*request, request->delayedBytes);
        return;
    }
    // An id that is not pending is still acknowledged.
    forget(requestId);
    send(wire::ReplyHeader{wire::MSG_CANCEL_ACK, requestId, 0, 0}, nullptr, 0);
}

void DeviceConnection::dropAll() {
    while (!pending_.empty()) forget(pending_.begin()->first);
}

bool DeviceConnection::send(const wire::ReplyHeader& header, const void* payload, uint32_t length) {
    // length must be at most MAX_PAYLOAD to fit, which the capacity clamp in complete keeps.
    uint8_t message[sizeof header + wire::MAX_PAYLOAD];
    std::memcpy(message, &header, sizeof header);
    if (length > 0) std::memcpy(message + sizeof header, payload, length);
    ssize_t sent;
    do {
        sent = ::send(fd_, message, sizeof header + length, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    // A handle that does not take its replies is dropped rather than waited for.
    if (sent < 0) {
        broken_ = true;
        ::shutdown(fd_, SHUT_RDWR);  // the loop then sees it hang up
    }
    // Returns true only when send reports no error.
    return sent >= 0;
}
