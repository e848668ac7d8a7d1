/*
 * Gives CanFrame copies of their own attachment: copying or assigning clones the other frame's
 * attachment, and destruction deletes the one this frame owns. Every other field, the eight data
 * bytes included, is copied as it stands.
 */
#include "capture/CanFrame.h"

#include <cstring>

CanFrame::CanFrame(const CanFrame& other)
    : flags(other.flags),
      port(other.port),
      id(other.id),
      timestamp(other.timestamp),
      links(other.links),
      prev(other.prev),
      next(other.next),
      reserved(other.reserved),
      attachment(other.attachment ? other.attachment->clone() : nullptr) {
    std::memcpy(data, other.data, sizeof data);
}

CanFrame& CanFrame::operator=(const CanFrame& other) {
    // Self-assignment returns at once, sparing a clone that would only replace the attachment with
    // an equal one.
    if (this == &other) return *this;
    // Clone first: if cloning throws, this frame is left as it was.
    FrameAttachment* copy = other.attachment ? other.attachment->clone() : nullptr;
    delete attachment;
    attachment = copy;
    flags = other.flags;
    port = other.port;
    id = other.id;
    timestamp = other.timestamp;
    std::memcpy(data, other.data, sizeof data);
    links = other.links;
    prev = other.prev;
    next = other.next;
    reserved = other.reserved;
    return *this;
}

CanFrame::~CanFrame() {
    // Deleting null does nothing, so a frame without an attachment needs no check.
    delete attachment;
    attachment = nullptr;
}
