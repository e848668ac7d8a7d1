#pragma once

#include <wx/string.h>

#include "card/CanIntfGeneric.h"
#include "card/DeviceHandle.h"

// Driver access for a port of a card in this machine: every exchange is one
// request on the port's device, started asynchronously, waited for with a
// time-out and cancelled when the time runs out.
class CanIntfLocal : public CanIntfGeneric {
public:
    static constexpr int COMMAND_WAIT_MS = 5000;

    CanIntfLocal() = default;
    ~CanIntfLocal() override;

    void open(int portIndex) override;
    void close() override;
    int command(uint32_t* buffer) override;
    int readFrame(uint32_t* buffer) override;
    int writeFrame(uint32_t* buffer) override;

    // One request: 0 when it completed (byteCount then holds the bytes the
    // driver returned), also when its completion crossed the cancel after the
    // wait ran out; -1 when the wait ran out (the request cancelled).
    int ioctl(unsigned controlCode, uint32_t* buffer, int bytesIn, int& byteCount, int waitMs);
    // 0 for status 0; throws the status's error for any other.
    static int checkStatus(unsigned status);
    // "\\.\queltacanCC\P" of a port index.
    static wxString deviceName(int portIndex);

    bool isValid() const { return handle.isValid(); }
    // How long a command may take; tests shorten it.
    void setCommandWait(int ms) { commandWaitMs = ms; }

private:
    DeviceHandle handle;
    int commandWaitMs = COMMAND_WAIT_MS;
};
