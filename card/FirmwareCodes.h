#pragma once

#include <cstdint>

// The codes that the card takes with its firmware-download commands.
constexpr uint32_t FIRMWARE_ACCESS_CODE = 0x6E2B4D17;  // opcode 8: enter download mode
constexpr uint32_t FIRMWARE_ERASE_CODES[3] = {
    0x1F83C2A9,  // opcode 6: erase image 1
    0x47D05B3E,  // image 2
    0x2C9A6F81,  // image 3
};

// Image words per block command: what a command buffer carries besides its
// command word.
constexpr int FIRMWARE_BLOCK_WORDS = 63;
constexpr int FIRMWARE_ATTEMPTS = 10;
constexpr int FIRMWARE_RETRY_PAUSE_MS = 2000;
// Progress units that stand for the reset at the end.
constexpr int FIRMWARE_RESET_UNITS = 100;
