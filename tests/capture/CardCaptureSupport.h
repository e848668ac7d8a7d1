#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "capture/CanFrame.h"
#include "capture/MessageStore.h"
#include "capture/Utils.h"

// Helpers of the tests that capture from the card simulator.

// The control line that has a port receive one frame.
inline std::string rxLine(int port, uint32_t flags, uint32_t id, uint32_t timestamp,
                          const std::vector<int>& bytes = {}) {
    std::string line = "rx " + std::to_string(port) + " " + std::to_string(flags) + " " +
                       std::to_string(id) + " " + std::to_string(timestamp);
    for (int b : bytes) line += " " + std::to_string(b);
    return line;
}

// Waits until the store holds at least n frames; false after a minute (a
// bound against a hang only).
inline bool waitForStored(MessageStore& store, int32_t n) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (store.lastIndex() + 1 < n) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::vector<CanFrame> storedFrames(MessageStore& store) {
    std::vector<CanFrame> frames;
    int32_t first = 0, last = -1;
    store.getRange(&first, &last);
    for (int32_t i = first; i <= last; ++i) {
        CanFrame f;
        if (store.get(i, f)) frames.push_back(f);
    }
    return frames;
}

// The sequence number of a flood frame (bytes 0-3, little-endian).
inline uint32_t floodSequence(const CanFrame& frame) {
    return getU32(frame.data);
}
