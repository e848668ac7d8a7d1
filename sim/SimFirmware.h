#pragma once

#include <string>

#include "sim/CardCommands.h"

// The card's firmware-download commands (rows of the card command table).
// Download mode needs the access code; erase, block writes and verify are
// refused with the bad-command status outside it.
uint32_t simEnterDownloadMode(CommandCall& call);
uint32_t simEraseImage(CommandCall& call);
// Opcode 7: a block of image words, or with the verify modifier the CRC check.
uint32_t simWriteImage(CommandCall& call);
// A reset ends download mode: the card then reports image 1's first word as
// its version word, when image 1 was written and verified.
void simFinishDownload(SimCard& card);
// "mode= image= bytes1= bytes2= bytes3= crc1= crc2= crc3= verified= downloads= badverifies="
std::string describeFirmware(const SimCard& card);
