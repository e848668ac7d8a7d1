#pragma once

#include <cstdint>

// Access to the card driver for one port. Failures are thrown as DraveloError;
// a normal return means success. close never throws.
class CanIntfGeneric {
public:
    virtual ~CanIntfGeneric() = default;
    // Opens the device of one port.
    virtual void open(int portIndex) = 0;
    // Releases the device.
    virtual void close() = 0;
    // Sends a command buffer (64 words) and receives the reply in it; 0.
    virtual int command(uint32_t* buffer) = 0;
    // Receives one frame into a frame buffer whose word 0 holds the wait; 0.
    virtual int readFrame(uint32_t* buffer) = 0;
    // Sends the frame of a frame buffer whose word 0 holds the wait; 0.
    virtual int writeFrame(uint32_t* buffer) = 0;
};
