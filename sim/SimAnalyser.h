#pragma once

#include <string>
#include <vector>

#include "sim/CardCommands.h"

class Simulator;

// Command 0xC, the card's bus capture: parameter 0 arms it, 2 asks for its
// status (the number of sample words recorded), (offset << 16) | 3 reads
// the words from offset, two to a result word, the high half first.
uint32_t busCaptureCommand(CommandCall& call);

// The control verb "analyser PORT [FIELD VALUE]" (sim/README.md).
std::string analyserControl(Simulator& sim, const std::vector<std::string>& words);
