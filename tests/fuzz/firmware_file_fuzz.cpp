// Arbitrary bytes as a firmware file through FirmwareFile::load. The first
// input byte chooses whether the CRC word is made right before loading (so the
// checks after the CRC are reached); the rest is the file. A loaded file must
// give images that lie inside it, and every image byte is read so that a
// place past the buffer shows.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "card/Crc32.h"
#include "card/FirmwareFile.h"
#include "card/FirmwareFileError.h"

namespace {
void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "broken: %s\n", what);
        abort();
    }
}

// The loader reads a path; a file held in memory gives it one without a
// disk write per input (and leaves nothing behind in /tmp).
int scratchFile() {
    static const int fd = memfd_create("firmware_fuzz", 0);
    check(fd >= 0, "scratch file");
    return fd;
}

const char* scratchPath() {
    static const std::string path = "/proc/self/fd/" + std::to_string(scratchFile());
    return path.c_str();
}

void writeScratch(const std::vector<uint8_t>& bytes) {
    const int fd = scratchFile();
    check(ftruncate(fd, 0) == 0, "truncate scratch file");
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), 0);
    check(written == static_cast<ssize_t>(bytes.size()), "write scratch file");
}

void fixCrc(std::vector<uint8_t>& file) {
    if (file.size() < 8) return;
    const bool bigEndian = file[0] == 0xE1;
    const uint32_t crc = crc32(file.data() + 8, static_cast<unsigned>(file.size() - 8), 0);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<uint8_t>(crc >> (bigEndian ? 24 - 8 * i : 8 * i));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1) fixCrc(bytes);
    writeScratch(bytes);

    FirmwareFile file;
    try {
        file.load(scratchPath());
    } catch (const FirmwareFileError&) {
        return 0;
    }
    check(bytes.size() >= 64, "short file loaded");
    check(file.getVersion() == file.headerWord(2), "version");
    const uint8_t* (FirmwareFile::*getters[])(int&)
        const = {&FirmwareFile::getImage1, &FirmwareFile::getImage2, &FirmwareFile::getImage3};
    unsigned sum = 0;
    for (int n = 0; n < 3; ++n) {
        int length = -1;
        const uint8_t* image = (file.*getters[n])(length);
        const uint64_t offset = file.headerWord(3 + 3 * n);
        check(length >= 0 && offset + static_cast<uint64_t>(length) <= bytes.size(), "image place");
        for (int i = 0; i < length; ++i) sum += image[i];
    }
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
