#include "card/CanIntfLocal.h"

#include <cstdio>

#include "capture/DraveloError.h"
#include "card/DriverProtocol.h"
#include "card/DriverStatus.h"

CanIntfLocal::~CanIntfLocal() {
    close();
}

wxString CanIntfLocal::deviceName(int portIndex) {
    char name[400];
    std::snprintf(name, sizeof name, "\\\\.\\queltacan%02d\\%d", portIndex / 2, portIndex & 1);
    return wxString(name);
}

void CanIntfLocal::open(int portIndex) {
    const wxString name = deviceName(portIndex);
    close();
    int error = 0;
    // A negative index would name another port's device (-1 gives card 00
    // port 1): it names no device at all.
    if (portIndex < 0 || !handle.open(name.mb_str(), error))
        throw DraveloError(5, wxString::Format("Unable to open CAN device %s", name));
}

void CanIntfLocal::close() {
    handle.close();
}

int CanIntfLocal::ioctl(unsigned controlCode, uint32_t* buffer, int bytesIn, int& byteCount,
                        int waitMs) {
    DeviceHandle::Request request;
    const int error = handle.start(request, controlCode, buffer, static_cast<uint32_t>(bytesIn),
                                   static_cast<uint32_t>(byteCount));
    if (error != 0)
        throw DraveloError(
            10, wxString::Format("Unexpected error received (%d) communicating with CAN driver",
                                 error));
    const uint32_t result = handle.wait(request, static_cast<uint32_t>(waitMs));
    if (result == DeviceHandle::WAIT_TIMED_OUT) {
        // A completion that crossed the cancel is as good as one that came
        // in time: the driver has taken its frame off the queue for it.
        if (!handle.cancel(request)) return -1;
    } else if (result != DeviceHandle::WAIT_DONE) {
        handle.cancel(request);
        throw DraveloError(
            10, wxString::Format("Unexpected error %d received while waiting on CAN driver",
                                 static_cast<int>(result)));
    }
    // A frame that the driver handed over is kept however it completed:
    // refusing it would lose it for good. Anything else that should have
    // pended is refused.
    const bool frame = controlCode == IOCTL_CAN_RECEIVE &&
                       request.transferred == static_cast<uint32_t>(FRAME_BUFFER_BYTES);
    if (request.completedAtOnce && !frame)
        throw DraveloError(10, "IOCTL to driver unexpectedly successful, should have pended");
    byteCount = static_cast<int>(request.transferred);
    return 0;
}

int CanIntfLocal::checkStatus(unsigned status) {
    if (status == 0) return 0;
    const DriverStatusEntry* entry = findDriverStatus(status);
    if (entry) throw DraveloError(entry->code, entry->text);
    throw DraveloError(UNKNOWN_STATUS_CODE,
                       wxString::Format(UNKNOWN_STATUS_TEXT, static_cast<int>(status)));
}

int CanIntfLocal::command(uint32_t* buffer) {
    int byteCount = COMMAND_BUFFER_BYTES;
    const int bytesIn = 4 * static_cast<int>(buffer[0] & COMMAND_COUNT_MASK) + 4;
    if (ioctl(IOCTL_CAN_COMMAND, buffer, bytesIn, byteCount, commandWaitMs) == -1)
        throw DraveloError(8, "Timeout sending command to card");
    return checkStatus(buffer[0] >> 16);
}

int CanIntfLocal::readFrame(uint32_t* buffer) {
    int byteCount = FRAME_BUFFER_BYTES;
    if (ioctl(IOCTL_CAN_RECEIVE, buffer, FRAME_BUFFER_BYTES, byteCount,
              static_cast<int>(buffer[0])) == -1)
        throw DraveloError(8, "Timeout waiting on CAN message");
    if (byteCount == STATUS_REPLY_BYTES) return checkStatus(buffer[0]);
    return 0;
}

int CanIntfLocal::writeFrame(uint32_t* buffer) {
    int byteCount = FRAME_BUFFER_BYTES;
    if (ioctl(IOCTL_CAN_SEND, buffer, FRAME_BUFFER_BYTES, byteCount, static_cast<int>(buffer[0])) ==
        -1)
        throw DraveloError(8, "Timeout sending CAN message");
    if (byteCount == STATUS_REPLY_BYTES) return checkStatus(buffer[0]);
    return 0;
}
