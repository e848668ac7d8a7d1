#pragma once

#include <cstddef>
#include <cstdint>

// What passes between the card layer and the card driver: request codes,
// buffer layouts, status codes, and the messages that carry a request to the
// driver process over its device socket. All words are unsigned 32-bit in the
// host's byte order.

// Request codes (device type 0x22, buffered, any access, functions 0x800-0x802).
constexpr uint32_t IOCTL_CAN_COMMAND = 0x222000;
constexpr uint32_t IOCTL_CAN_SEND = 0x222004;
constexpr uint32_t IOCTL_CAN_RECEIVE = 0x222008;

// Command buffer: word 0 is the command word, words 1-63 parameters or results.
constexpr int COMMAND_BUFFER_WORDS = 64;
constexpr int COMMAND_BUFFER_BYTES = 256;
constexpr uint32_t COMMAND_COUNT_MASK = 0x3F;
constexpr uint32_t COMMAND_MODIFIER_VERIFY = 0x2000;

// Frame buffer: wait, time stamp, identifier, flags, data bytes 0-7.
constexpr int FRAME_BUFFER_WORDS = 6;
constexpr int FRAME_BUFFER_BYTES = 24;
constexpr int FRAME_DATA_OFFSET = 16;
constexpr uint32_t DRIVER_FLAG_LENGTH_MASK = 0x0F;
constexpr uint32_t DRIVER_FLAG_REMOTE = 0x10;
constexpr uint32_t DRIVER_FLAG_EXTENDED = 0x40;
constexpr uint32_t DRIVER_FLAG_ERROR = 0x80;
constexpr uint32_t DRIVER_ID_MASK = 0x1FFFFFFF;

// A reply of this many bytes to a send or receive request is a bare status word.
constexpr int STATUS_REPLY_BYTES = 4;

// Driver status codes (command reply bits 16-31, or a bare status reply).
enum DriverStatus : uint32_t {
    DRIVER_OK = 0,
    DRIVER_BAD_COMMAND = 1,
    DRIVER_BAD_PARAMETER = 2,
    DRIVER_PORT_OPEN = 3,
    DRIVER_PORT_CLOSED = 4,
    DRIVER_BUSY = 5,
    DRIVER_INTERNAL = 6,
    DRIVER_TIMEOUT = 7,
    DRIVER_SIGNAL = 8,
};

// The messages of the device socket (one SOCK_SEQPACKET message each).
// Host to driver: a request (header, then bytesIn bytes of the buffer) or a
// cancel naming a request id. Driver to host: a completion (header, then
// byteCount bytes written over the buffer) or the acknowledgement of a cancel,
// after which no completion of that request is ever sent.
namespace wire {
enum HostMessage : uint32_t { MSG_REQUEST = 1, MSG_CANCEL = 2 };
enum DriverMessage : uint32_t { MSG_COMPLETION = 1, MSG_CANCEL_ACK = 2 };

// Completion flag: the driver claims it completed the request at once instead
// of pending it (only ever an injected fault).
constexpr uint32_t COMPLETED_AT_ONCE = 0x1;

struct RequestHeader {
    uint32_t kind;
    uint32_t requestId;
    uint32_t controlCode;
    uint32_t bytesIn;
    uint32_t outCapacity;
};

struct ReplyHeader {
    uint32_t kind;
    uint32_t requestId;
    uint32_t flags;
    uint32_t byteCount;
};

constexpr size_t MAX_PAYLOAD = COMMAND_BUFFER_BYTES;
constexpr size_t MAX_MESSAGE = sizeof(RequestHeader) + MAX_PAYLOAD;
}  // namespace wire
