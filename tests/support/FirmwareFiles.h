#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// CRC-32 worked bit by bit, independent of the program's table: the oracle
// that test files are made with.
uint32_t bitwiseCrc32(const uint8_t* bytes, size_t length);

// The bytes of a firmware file: the 64-byte header (its 16 words little- or
// big-endian), then the three images one after another; the CRC word over
// everything from offset 8 on.
Bytes makeFirmwareFile(uint32_t version, const std::vector<Bytes>& images, bool bigEndianHeader);
// Header word index of the file set to value, the CRC made again.
void setHeaderWord(Bytes& file, int index, uint32_t value, bool bigEndianHeader = false);
// n bytes counting up from first (mod 256).
Bytes countingBytes(size_t n, uint8_t first = 0);
