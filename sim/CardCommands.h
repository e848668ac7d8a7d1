#pragma once

#include <cstdint>

#include "sim/SimCard.h"

class Simulator;

// One command as the card sees it: the parameters in, the results out.
struct CommandCall {
    Simulator& sim;
    SimCard& card;
    SimPort& port;
    uint64_t connection;  // the handle that sent it
    uint32_t opcode;
    uint32_t modifier;  // bits 6-15 of the command word, in place (0x2000: verify)
    const uint32_t* params;
    uint32_t paramCount;
    uint32_t* results;  // room for 63 words
    uint32_t resultCount = 0;

    void result(uint32_t word) {
        if (resultCount < 63) results[resultCount++] = word;
    }
};

// Carries out one command on the card; returns the driver status.
uint32_t executeCardCommand(CommandCall& call);
