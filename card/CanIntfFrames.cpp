// Frame transfer of CanIntf: the conversion between the driver's frame
// buffer and CanFrame, both ways.
#include <cstring>

#include "capture/DraveloError.h"
#include "card/CanIntf.h"
#include "card/DriverProtocol.h"

void CanIntf::read(CanFrame& frame, int waitMs) {
    if (!isOpen) throw DraveloError(4, "Attempt to read from closed CAN port");
    uint32_t buffer[FRAME_BUFFER_WORDS] = {};
    // The wait in milliseconds travels in word 0; CanIntfLocal::readFrame passes it on as the
    // request's time-out.
    buffer[0] = static_cast<uint32_t>(waitMs);
    driver->readFrame(buffer);

    // Reset first, so fields the buffer does not set, and data bytes past the length, hold
    // defaults rather than an earlier frame's values.
    frame = CanFrame();
    frame.port = static_cast<uint8_t>(portIndex);
    frame.timestamp = buffer[1];
    frame.id = buffer[2];
    // Word 3 holds the length bits under DRIVER_FLAG_LENGTH_MASK plus the error, remote and
    // extended flags; error takes precedence over remote when both are set.
    const uint32_t flags = buffer[3];
    uint32_t length = flags & DRIVER_FLAG_LENGTH_MASK;
    if (flags & DRIVER_FLAG_ERROR)
        frame.setType(FRAME_ERROR);
    else if (flags & DRIVER_FLAG_REMOTE)
        frame.setType(FRAME_REMOTE);
    else
        frame.setType(FRAME_DATA);
    // The extended flag becomes the ID_EXTENDED bit of the identifier word, which idColumnText
    // shows as part of the identifier.
    if (flags & DRIVER_FLAG_EXTENDED) frame.id |= ID_EXTENDED;
    // Capped at 8 so the copy never runs past frame.data, whatever length the driver reports.
    if (length > 8) length = 8;
    frame.setLength(length);
    std::memcpy(frame.data, reinterpret_cast<const uint8_t*>(buffer) + FRAME_DATA_OFFSET, length);
}

int CanIntf::write(const CanFrame& frame, int waitMs) {
    if (!isOpen) throw DraveloError(4, "Attempt to write to closed CAN port");
    const uint32_t length = frame.length();
    if (length > 8)
        throw DraveloError(1, wxString::Format("Bad CAN frame passed to CanIntf::write, length %d",
                                               static_cast<int>(length)));
    uint32_t flags;
    // Only data and remote frames are sent; any other type throws before the driver is called.
    switch (frame.type()) {
        case FRAME_DATA:
            flags = length;
            break;
        case FRAME_REMOTE:
            flags = length | DRIVER_FLAG_REMOTE;
            break;
        default:
            throw DraveloError(1,
                               wxString::Format("Unknown frame type (%d) passed to CanIntf::write",
                                                static_cast<int>(frame.type())));
    }
    uint32_t buffer[FRAME_BUFFER_WORDS] = {};
    if (frame.id & ID_EXTENDED) flags |= DRIVER_FLAG_EXTENDED;
    // The identifier is masked with DRIVER_ID_MASK, while the extended marking travels in the
    // flags word, where read() looks for it.
    buffer[2] = frame.id & DRIVER_ID_MASK;
    buffer[3] = flags;
    std::memcpy(reinterpret_cast<uint8_t*>(buffer) + FRAME_DATA_OFFSET, frame.data, length);
    // The wait goes into word 0, which CanIntfLocal::writeFrame reads as the request's time-out.
    buffer[0] = static_cast<uint32_t>(waitMs);
    return driver->writeFrame(buffer);
}
