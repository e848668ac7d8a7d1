#pragma once

#include <cstdint>
#include <memory>

// Frame types held in bits 0-3 of CanFrame::flags.
enum FrameType : uint32_t {
    FRAME_DATA = 0,
    FRAME_REMOTE = 1,
    FRAME_ERROR = 2,
};

// Bits of CanFrame::flags.
constexpr uint32_t FLAG_TYPE_MASK = 0x0F;
constexpr uint32_t FLAG_LENGTH_SHIFT = 4;
constexpr uint32_t FLAG_LENGTH_MASK = 0x1F0;
constexpr uint32_t FLAG_WARNING = 0x400;  // a decoder found a protocol problem
constexpr uint32_t FLAG_ERROR = 0x800;    // a decoder found the frame invalid

// Bit 29 of the identifier word marks a 29-bit identifier.
constexpr uint32_t ID_EXTENDED = 0x20000000;

// Bits of CanFrame::links.
constexpr uint32_t LINK_GROUP_START = 0x1;
constexpr uint32_t LINK_BLOCK_UPLOAD = 0x2;
constexpr uint32_t LINK_BLOCK_DOWNLOAD = 0x4;
constexpr uint32_t LINK_OUT_OF_STEP = 0x8;

// Something a frame may carry and own. Nothing in the program attaches one
// yet; copies of a frame clone it so that each copy owns its own object.
class FrameAttachment {
public:
    virtual ~FrameAttachment() = default;
    virtual FrameAttachment* clone() const = 0;
};

// One CAN frame and the links that decoding adds to it. Copied by value
// between sources, store, decoders, filters, views and the log writer.
struct CanFrame {
    uint32_t flags = 0;
    uint8_t port = 0;
    uint32_t id = 0;
    uint32_t timestamp = 0;
    uint8_t data[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t links = 0;
    int32_t prev = -1;
    int32_t next = -1;
    int32_t reserved = 0;
    FrameAttachment* attachment = nullptr;

    CanFrame() = default;
    CanFrame(const CanFrame& other);
    CanFrame& operator=(const CanFrame& other);
    ~CanFrame();

    uint32_t type() const { return flags & FLAG_TYPE_MASK; }
    uint32_t length() const { return (flags & FLAG_LENGTH_MASK) >> FLAG_LENGTH_SHIFT; }
    void setType(uint32_t type) { flags = (flags & ~FLAG_TYPE_MASK) | (type & FLAG_TYPE_MASK); }
    void setLength(uint32_t length) {
        flags = (flags & ~FLAG_LENGTH_MASK) | ((length << FLAG_LENGTH_SHIFT) & FLAG_LENGTH_MASK);
    }
};

// 2,000,000 stored frames must fit in 96 MB.
static_assert(sizeof(CanFrame) <= 48, "CanFrame grew past 48 bytes");
