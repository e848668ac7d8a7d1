#pragma once

#include <array>
#include <cstdint>
#include <vector>

// How a port's bus answers its own transmission, as the card's bus capture
// records it (settable through the control socket).
struct SimLineSettings {
    uint32_t fallingNs = 150;     // receive line follows a falling transmit edge
    uint32_t risingNs = 175;      // ... a rising one
    uint32_t ackFallingNs = 300;  // another node's acknowledge, into the slot
    uint32_t ackRisingNs = 250;   // its release, into the delimiter
    bool ack = true;              // a node that only acknowledges is on the bus
    uint32_t stubNs = 0;          // a stub's reflection after each receive edge; 0 none
    bool busy = false;            // other nodes fill the recordings with their frames
    bool refuse = false;          // the card answers command 0xC with status 1
};

// The bus capture of one card (command 0xC): the sample words of its last
// recording, which hold the lines of both its ports.
struct SimCapture {
    static constexpr size_t BUFFER_WORDS = 512;

    std::array<SimLineSettings, 2> settings;  // by the card's port number
    bool armed = false;
    int armedPort = 0;  // the card's port whose device armed it
    std::vector<uint16_t> words;
    uint64_t arms = 0;
};
