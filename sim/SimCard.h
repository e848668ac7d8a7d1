#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "sim/SimFirmwareState.h"
#include "sim/SimCapture.h"

// One received frame as the driver hands it over: words 1-5 of a frame buffer.
struct SimFrame {
    uint32_t timestamp = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    uint8_t data[8] = {};
};

// A one-shot fault for the next request on a device.
struct SimFault {
    enum Kind { FAIL, HOLD, AT_ONCE, LATE, CROSS };
    Kind kind = FAIL;
    uint32_t value = 0;  // FAIL: the status; LATE: the delay in ms
    uint32_t skip = 0;   // requests let through untouched before it strikes
};

// Who waits for a frame: a pending receive request of a connection.
struct SimWaiter {
    uint64_t connection;
    uint32_t requestId;
};

// One port of a simulated card, and its device.
struct SimPort {
    static constexpr size_t RECEIVE_QUEUE_LIMIT = 4096;
    static constexpr uint32_t POWER_ON_RATE_CODE = 1;

    int portIndex = 0;
    // Port state on the card.
    bool open = false;
    uint64_t opener = 0;  // the connection that opened it
    uint32_t rateCode = POWER_ON_RATE_CODE;
    uint32_t portMode = 0;  // the parameter of the last opcode 0xFC
    uint32_t txErrors = 0, rxErrors = 0;
    uint32_t txState = 0, rxState = 0;
    bool synchronised = true;
    // Frames received and not yet taken, and receive requests waiting for one.
    std::deque<SimFrame> received;
    uint64_t overruns = 0;
    uint64_t receivedCount = 0;  // frames that reached the port, overruns included
    uint64_t onBus = 0;          // frames this port sent that have gone out on its bus
    std::deque<SimWaiter> waiters;
    // The last frame buffer sent through this port's device.
    bool hasLastSent = false;
    std::array<uint32_t, 6> lastSent{};
    // The device.
    int listenFd = -1;
    bool vanished = false;
    uint64_t requestCount = 0;
    uint32_t lastBytesIn = 0;  // bytes in of the last request
    std::deque<SimFault> faults;

    uint32_t statusWord() const;
    // Back to the state after power-on or a reset (the device stays).
    void resetState();
};

// One simulated card: two ports and what the card reports about itself.
struct SimCard {
    int cardNumber = 0;
    uint32_t revision = 2;
    uint32_t versionWord = 0x00010000;
    uint32_t firmwareVersion = 0x00020100;
    uint32_t driverVersion = 0x00010500;
    uint32_t serialNumber = 0;
    uint32_t values[5] = {0, 1, 16384, 43690, 32768};  // values 1-4 (index 0 unused)
    std::array<SimPort, 2> ports;
    SimFirmwareState firmware;
    SimCapture capture;
};
