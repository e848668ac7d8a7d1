// The driver's handling of the three requests on a port device, with the
// faults injected for the next request.
#include <cstring>

#include "card/DriverProtocol.h"
#include "sim/CardCommands.h"
#include "sim/Simulator.h"

// Command replies carry the status in the upper 16 bits of word 0, as runCommand does with no
// results; every other request carries it in the whole word.
void Simulator::completeWithStatus(DeviceConnection& connection, PendingRequest& request,
                                   uint32_t status) {
    request.buffer[0] = request.controlCode == IOCTL_CAN_COMMAND ? status << 16 : status;
    connection.complete(request, STATUS_REPLY_BYTES);
}

void Simulator::handleRequest(DeviceConnection& connection, PendingRequest& request) {
    SimPort& port = connection.port();
    // Every request counts here, faulted ones included, before any fault is looked at.
    ++port.requestCount;
    port.lastBytesIn = request.bytesIn;
    SimFault fault;
    bool faulted = false;
    // Only the front fault is considered: its skip drops by one per request, and the first request
    // that finds it at zero takes and removes it, so skip 2 strikes the third request.
    if (!port.faults.empty() && port.faults.front().skip > 0) {
        --port.faults.front().skip;
    } else if (!port.faults.empty()) {
        fault = port.faults.front();
        port.faults.pop_front();
        faulted = true;
    }
    // HOLD keeps the request pending with no reply and without running it.
    if (faulted && fault.kind == SimFault::HOLD) {
        connection.keep(request);  // pends until cancelled
        return;
    }
    // FAIL answers with the fault's status without running the request.
    if (faulted && fault.kind == SimFault::FAIL) {
        completeWithStatus(connection, request, fault.value);
        return;
    }
    // The other kinds only mark the request and let it run; finish acts on lateMs and crossing.
    request.atOnce = faulted && fault.kind == SimFault::AT_ONCE;
    request.lateMs = faulted && fault.kind == SimFault::LATE ? fault.value : 0;
    request.crossing = faulted && fault.kind == SimFault::CROSS;

    uint32_t bytes = 0;
    bool done;
    switch (request.controlCode) {
        case IOCTL_CAN_COMMAND:
            done = runCommand(connection, request, bytes);
            break;
        case IOCTL_CAN_SEND:
            done = runSend(connection, request, bytes);
            break;
        case IOCTL_CAN_RECEIVE:
            done = runReceive(connection, request, bytes);
            break;
        default:
            request.buffer[0] = DRIVER_BAD_COMMAND;
            bytes = STATUS_REPLY_BYTES;
            done = true;
    }
    // false comes only from a receive that is waiting for a frame; endWait finishes it later.
    if (done) finish(connection, request, bytes);
}

void Simulator::finish(DeviceConnection& connection, PendingRequest& request, uint32_t bytes) {
    if (request.lateMs == 0 && !request.crossing) {
        connection.complete(request, bytes);
        return;
    }
    // A receive that waited is kept already.
    PendingRequest& kept =
        connection.find(request.id) == &request ? request : connection.keep(request);
    kept.delayed = true;
    kept.delayedBytes = bytes;
    // A crossing one goes out when its cancel arrives, just before the
    // acknowledgement.
    if (kept.crossing) return;
    const uint32_t delayMs = kept.lateMs;
    const uint64_t connectionId = connection.id();
    const uint32_t requestId = request.id;
    // The timer captures ids, not pointers, so when the connection or request is gone before it
    // fires, the lookup fails and nothing happens.
    kept.timer =
        loop_.addTimerIn(std::chrono::milliseconds(delayMs), [this, connectionId, requestId] {
            auto it = connections_.find(connectionId);
            PendingRequest* r = it == connections_.end() ? nullptr : it->second->find(requestId);
            if (!r) return;
            r->timer = 0;
            it->second->complete(*r, r->delayedBytes);
        });
}

void Simulator::endWait(DeviceConnection& connection, PendingRequest& request, uint32_t bytes) {
    request.waitsForFrame = false;
    removeWaiter(connection.port(), connection.id(), request.id);
    // The wait timer is cancelled before finish, which for a LATE fault arms a new timer on the
    // same request; cancelling after it would drop the delayed reply.
    loop_.cancelTimer(request.timer);
    request.timer = 0;
    finish(connection, request, bytes);
}

bool Simulator::runCommand(DeviceConnection& connection, PendingRequest& request, uint32_t& bytes) {
    const uint32_t word = request.buffer[0];
    const uint32_t count = word & COMMAND_COUNT_MASK;
    uint32_t results[COMMAND_BUFFER_WORDS - 1] = {};
    uint32_t status;
    CommandCall call{*this,
                     cardOf(connection.port()),
                     connection.port(),
                     connection.id(),
                     word >> 16,
                     word & 0xFFC0,
                     &request.buffer[1],
                     count,
                     results};
    // A command counting 3 parameters needs at least 16 bytes in: its command word plus three
    // words.
    if (request.bytesIn < 4 + 4 * count)
        status = DRIVER_BAD_PARAMETER;  // fewer words than the command word counts
    else
        status = executeCardCommand(call);
    // A failed command answers no result words, whatever it wrote into results.
    if (status != DRIVER_OK) call.resultCount = 0;
    request.buffer[0] = (status << 16) | call.resultCount;
    std::memcpy(&request.buffer[1], results, 4 * call.resultCount);
    bytes = 4 + 4 * call.resultCount;
    return true;
}

bool Simulator::runSend(DeviceConnection& connection, PendingRequest& request, uint32_t& bytes) {
    SimPort& port = connection.port();
    bytes = STATUS_REPLY_BYTES;
    if (request.bytesIn != FRAME_BUFFER_BYTES) {
        request.buffer[0] = DRIVER_BAD_PARAMETER;
        return true;
    }
    if (!port.open) {
        request.buffer[0] = DRIVER_PORT_CLOSED;
        return true;
    }
    // The buffer is recorded as last sent even when the transmit queue then refuses the frame.
    std::memcpy(port.lastSent.data(), request.buffer, FRAME_BUFFER_BYTES);
    port.hasLastSent = true;
    SimFrame frame;
    // The frame's identifier, flags and data come from words 2, 3 and 4-5; the buffer's word 1 is
    // not used.
    frame.id = request.buffer[2];
    frame.flags = request.buffer[3];
    std::memcpy(frame.data, &request.buffer[4], sizeof frame.data);
    // The card takes the frame into its transmit queue; a full queue is a
    // busy card.
    request.buffer[0] = busOf(port).transmit(port, frame) ? DRIVER_OK : DRIVER_BUSY;
    return true;
}

bool Simulator::runReceive(DeviceConnection& connection, PendingRequest& request, uint32_t& bytes) {
    SimPort& port = connection.port();
    bytes = STATUS_REPLY_BYTES;
    if (request.bytesIn != FRAME_BUFFER_BYTES) {
        request.buffer[0] = DRIVER_BAD_PARAMETER;
        return true;
    }
    if (!port.open) {
        request.buffer[0] = DRIVER_PORT_CLOSED;
        return true;
    }
    // A queued frame is answered at once, the oldest first.
    if (!port.received.empty()) {
        const SimFrame frame = port.received.front();
        port.received.pop_front();
        request.buffer[1] = frame.timestamp;
        request.buffer[2] = frame.id;
        request.buffer[3] = frame.flags;
        std::memcpy(&request.buffer[4], frame.data, 8);
        bytes = FRAME_BUFFER_BYTES;
        return true;
    }
    // No frame yet: the request waits for one, or for the end of its wait.
    PendingRequest& kept = connection.keep(request);
    kept.waitsForFrame = true;
    port.waiters.push_back(SimWaiter{connection.id(), request.id});
    const uint32_t waitMs = request.buffer[0];
    // 0xFFFFFFFF waits with no timer, until a frame arrives or the port closes; 0 arms a timer of
    // zero length, which still answers through the loop.
    if (waitMs != 0xFFFFFFFF) {
        const uint64_t connectionId = connection.id();
        const uint32_t requestId = request.id;
        kept.timer =
            loop_.addTimerIn(std::chrono::milliseconds(waitMs), [this, connectionId, requestId] {
                auto it = connections_.find(connectionId);
                PendingRequest* r =
                    it == connections_.end() ? nullptr : it->second->find(requestId);
                if (!r) return;
                r->timer = 0;
                // The timeout answer is a status reply only; endWait removes the waiter so no
                // frame is handed to it later.
                r->buffer[0] = DRIVER_TIMEOUT;
                endWait(*it->second, *r, STATUS_REPLY_BYTES);
            });
    }
    return false;
}
