#pragma once

#include <cstdint>
#include <map>

#include "card/DriverProtocol.h"
#include "sim/EventLoop.h"
#include "sim/SimCard.h"

class Simulator;

// A request the driver has taken and not yet completed.
struct PendingRequest {
    uint32_t id = 0;
    uint32_t controlCode = 0;
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    uint32_t bytesIn = 0;
    uint32_t capacity = 0;
    EventLoop::TimerId timer = 0;
    bool atOnce = false;  // complete it flagged as "completed at once"
    // Its completion goes out this many ms after the request is done, or
    // (crossing) only when its cancel arrives. Kept with a receive that waits
    // for its frame, so that the fault strikes when the wait ends.
    uint32_t lateMs = 0;
    bool crossing = false;
    bool waitsForFrame = false;
    // A completion held back by an injected fault, until a timer runs out or
    // (with no timer) until its cancel arrives: it is sent even when a cancel
    // arrives first, and that cancel is acknowledged only after it.
    bool delayed = false;
    uint32_t delayedBytes = 0;
    bool cancelAsked = false;
};

// One open handle on a port device: reads its requests and cancels, and
// sends completions and acknowledgements back.
class DeviceConnection {
public:
    DeviceConnection(Simulator& sim, uint64_t id, int fd, SimPort& port)
        : sim_(sim), id_(id), fd_(fd), port_(port) {}
    ~DeviceConnection();
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;

    uint64_t id() const { return id_; }
    int fd() const { return fd_; }
    SimPort& port() { return port_; }

    // Reads what arrived; false when the handle has gone (the caller removes it).
    bool onReadable();

    PendingRequest* find(uint32_t requestId);
    size_t pendingCount() const { return pending_.size(); }
    PendingRequest& keep(const PendingRequest& request);
    // Sends the completion of a request (kept or not) and forgets it.
    void complete(PendingRequest& request, uint32_t byteCount);
    // Forgets every kept request (the handle goes away).
    void dropAll();

private:
    bool handleMessage(const uint8_t* message, size_t length);
    void cancel(uint32_t requestId);
    bool send(const wire::ReplyHeader& header, const void* payload, uint32_t length);
    void forget(uint32_t requestId);

    Simulator& sim_;
    uint64_t id_;
    int fd_;
    SimPort& port_;
    std::map<uint32_t, PendingRequest> pending_;
    bool broken_ = false;
};
