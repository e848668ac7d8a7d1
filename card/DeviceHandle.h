#pragma once

#include <cstdint>

// One open handle on a card-port device: this platform's stand-in for the
// file handle, the overlapped device request, the wait, the cancel and the
// byte-count query that the card layer needs from the system. A handle is one
// connection to the driver's device socket, so any number of handles on one
// port coexist. One thread at a time uses a handle.
class DeviceHandle {
public:
    // Wait results, numbered as the system's waits number them.
    static constexpr uint32_t WAIT_DONE = 0;
    static constexpr uint32_t WAIT_TIMED_OUT = 258;
    static constexpr uint32_t WAIT_FAILURE = 0xFFFFFFFF;
    // A wait of this many milliseconds never runs out.
    static constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFF;
    // How long a cancel waits for the driver's acknowledgement. A reader
    // blocks this long past its receive wait at most, so it is kept short:
    // the driver acknowledges at once, and a completion that it sends later
    // still is dropped like any stale one.
    static constexpr int CANCEL_ACK_WAIT_MS = 50;

    // One asynchronous request. Only a completion that arrives while its own
    // wait or cancel runs is copied into the buffer; anything later is
    // dropped, so nothing ever writes into the caller's buffer once these
    // calls have returned.
    struct Request {
        uint32_t id = 0;
        uint8_t* buffer = nullptr;
        uint32_t capacity = 0;
        uint32_t transferred = 0;
        bool completedAtOnce = false;
    };

    DeviceHandle() = default;
    ~DeviceHandle() { close(); }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    // Opens the device of that name for requests; false with the system's
    // error number when it cannot.
    bool open(const char* deviceName, int& error);
    // Releases the handle; nothing when it holds none.
    void close();
    bool isValid() const { return fd_ >= 0; }

    // Starts one request over the buffer (bytesIn bytes sent, up to capacity
    // bytes written back). 0 when it pends, else the system's error number.
    int start(Request& request, uint32_t controlCode, void* buffer, uint32_t bytesIn,
              uint32_t capacity);
    // Waits up to ms for the request's completion: WAIT_DONE (buffer and
    // transferred updated), WAIT_TIMED_OUT or WAIT_FAILURE.
    uint32_t wait(Request& request, uint32_t ms);
    // Cancels the request and waits for the acknowledgement. True when the
    // request's own completion came first (it crossed the cancel): buffer and
    // transferred then hold its result as after WAIT_DONE. After it returns
    // nothing of the request reaches the buffer.
    bool cancel(Request& request);

private:
    enum class Received { Message, Nothing, Broken };
    Received receive(int timeoutMs, uint8_t* message, long& length);

    int fd_ = -1;
    uint32_t nextId_ = 1;
};
