/*
 * Builds firmware test files and the CRC-32 that checks them. Every change to the header goes
 * through putCrc again, so the CRC word always matches the bytes after it.
 */
#include "tests/support/FirmwareFiles.h"

uint32_t bitwiseCrc32(const uint8_t* bytes, size_t length) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i) {
        c ^= bytes[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only after a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320 & (0u - (c & 1)));
    }
    return ~c;
}

namespace {
void putWord(Bytes& file, int index, uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        file[4 * index + i] = static_cast<uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

void putCrc(Bytes& file, bool bigEndian) {
    // Word 1 holds the CRC, which covers offset 8 onward, so neither word 0 nor the CRC word
    // itself is included.
    putWord(file, 1, bitwiseCrc32(file.data() + 8, file.size() - 8), bigEndian);
}
}  // namespace

Bytes makeFirmwareFile(uint32_t version, const std::vector<Bytes>& images, bool bigEndianHeader) {
    Bytes file(64, 0);
    putWord(file, 0, 0xE1CA0550, bigEndianHeader);
    putWord(file, 2, version, bigEndianHeader);
    // Images past the third are left out. Each image's offset is the file size before it is
    // appended, so the first image starts at 64.
    for (size_t n = 0; n < images.size() && n < 3; ++n) {
        putWord(file, 3 + 3 * static_cast<int>(n), static_cast<uint32_t>(file.size()),
                bigEndianHeader);
        putWord(file, 4 + 3 * static_cast<int>(n), static_cast<uint32_t>(images[n].size()),
                bigEndianHeader);
        file.insert(file.end(), images[n].begin(), images[n].end());
    }
    putCrc(file, bigEndianHeader);
    return file;
}

void setHeaderWord(Bytes& file, int index, uint32_t value, bool bigEndianHeader) {
    putWord(file, index, value, bigEndianHeader);
    putCrc(file, bigEndianHeader);
}

Bytes countingBytes(size_t n, uint8_t first) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}
