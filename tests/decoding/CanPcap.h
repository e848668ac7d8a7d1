#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture/CanFrame.h"

// Writes frames as a pcap file of link type 227 (SocketCAN): each packet is
// the identifier word in network order with the extended, remote and error
// flags in bits 31, 30 and 29, the length, three pad bytes and 8 data bytes.
// Packet n (from 1) is frame n - 1. Returns false when the file cannot be
// written.
inline bool writeCanPcap(const std::string& path, const std::vector<CanFrame>& frames) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const uint32_t header[6] = {0xa1b2c3d4u, 0x00040002u, 0, 0, 65535, 227};
    bool ok = std::fwrite(header, sizeof header, 1, out) == 1;
    uint32_t n = 0;
    for (const CanFrame& f : frames) {
        uint32_t canId = f.id & 0x1FFFFFFF;
        if (f.id & ID_EXTENDED) canId |= 0x80000000u;
        if (f.type() == FRAME_REMOTE) canId |= 0x40000000u;
        if (f.type() == FRAME_ERROR) canId |= 0x20000000u;
        const uint32_t length = std::min<uint32_t>(f.length(), 8);
        uint8_t packet[16] = {static_cast<uint8_t>(canId >> 24), static_cast<uint8_t>(canId >> 16),
                              static_cast<uint8_t>(canId >> 8), static_cast<uint8_t>(canId),
                              static_cast<uint8_t>(length)};
        std::memcpy(packet + 8, f.data, length);
        ++n;
        const uint32_t record[4] = {n / 1000000, n % 1000000, 16, 16};
        ok = ok && std::fwrite(record, sizeof record, 1, out) == 1 &&
             std::fwrite(packet, sizeof packet, 1, out) == 1;
    }
    return std::fclose(out) == 0 && ok;
}
