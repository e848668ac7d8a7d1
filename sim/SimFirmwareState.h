#pragma once

#include <cstdint>
#include <vector>

// A simulated card's side of a firmware download: download mode, the images
// erased and written since, and the verify fault injected.
struct SimFirmwareState {
    static constexpr uint32_t BAD_VERIFY_ALWAYS = 0xFFFFFFFF;
    static constexpr size_t IMAGE_LIMIT = 16u << 20;  // bytes kept per image

    bool downloadMode = false;
    int image = 0;                     // 1-3: the image erased last, whose blocks follow; 0 none
    std::vector<uint8_t> received[3];  // bytes written since each image's erase
    bool verified[3] = {};             // the image's last verify matched
    uint32_t badVerifies = 0;          // verifies still to answer a wrong CRC
    uint32_t completed = 0;            // downloads ended by a reset
};
