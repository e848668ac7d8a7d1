#include "card/FirmwareFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>

#include "capture/FileNames.h"
#include "card/Crc32.h"
#include "card/FirmwareFileError.h"

namespace {
// Header words of the images: offset, then size.
constexpr int kImageOffsetWord[] = {3, 6, 9};

uint32_t littleEndianWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t swapped(uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
}

// Closes the file on every way out of the loader.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

void FirmwareFile::load(const wxString& path) {
    // A file that fails a check is not loaded: the getters must never hand
    // out places in a buffer whose header was not found sound.
    try {
        readFile(path);
        checkHeader();
    } catch (...) {
        buffer.reset();
        length = 0;
        for (uint32_t& word : header) word = 0;
        throw;
    }
}

void FirmwareFile::checkHeader() {
    if (length < HEADER_BYTES)
        throw FirmwareFileError("File is too short to be a CAN card firmware file");
    for (int i = 0; i < HEADER_WORDS; ++i) header[i] = littleEndianWord(buffer.get() + 4 * i);
    if (header[0] == swapped(MAGIC))
        for (uint32_t& word : header) word = swapped(word);
    if (header[0] != MAGIC)
        throw FirmwareFileError("File does not seem to be a CAN card firmware file");
    if (crc32(buffer.get() + 8, static_cast<unsigned>(length - 8), 0) != header[1])
        throw FirmwareFileError("File CRC doesn't match.  File may be corrupted");
    checkImagePlaces();
}

void FirmwareFile::readFile(const wxString& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileNameBytes(path).c_str(), "rb"));
    struct stat info;
    // A directory opens for reading here but is no file to load.
    if (!file || fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode))
        throw FirmwareFileError(
            wxString::Format("Unable to open file %s for reading", fileNameForDisplay(path)));
    if (fseeko(file.get(), 0, SEEK_END) != 0) throw FirmwareFileError("Error reading file");
    const off_t size = ftello(file.get());
    if (size < 0 || fseeko(file.get(), 0, SEEK_SET) != 0)
        throw FirmwareFileError("Error reading file");
    // The crc32 length is unsigned: a file beyond that is not read at all.
    if (static_cast<unsigned long long>(size) > 0xFFFFFFFFull)
        throw FirmwareFileError("Error allocating memory for file");
    buffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!buffer) throw FirmwareFileError("Error allocating memory for file");
    length = 0;
    const size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(size), file.get());
    if (got != static_cast<size_t>(size)) throw FirmwareFileError("Error reading file");
    length = got;
}

void FirmwareFile::checkImagePlaces() const {
    // The header's offsets and sizes come from the file: each image must lie
    // inside it, and its size must fit the int the getters return.
    for (int n = 0; n < 3; ++n) {
        const uint64_t offset = header[kImageOffsetWord[n]];
        const uint64_t size = header[kImageOffsetWord[n] + 1];
        if (size > 0x7FFFFFFF || offset + size > length)
            throw FirmwareFileError(wxString::Format(
                "Image %d of the firmware file reaches past the end of the file", n + 1));
    }
}

void FirmwareFile::requireLoaded() const {
    if (!buffer) throw FirmwareFileError("File has not been loaded");
}

uint32_t FirmwareFile::getVersion() const {
    requireLoaded();
    return header[2];
}

const uint8_t* FirmwareFile::image(int n, int& size) const {
    requireLoaded();
    size = static_cast<int>(header[kImageOffsetWord[n - 1] + 1]);
    return buffer.get() + header[kImageOffsetWord[n - 1]];
}

const uint8_t* FirmwareFile::getImage1(int& size) const {
    return image(1, size);
}
const uint8_t* FirmwareFile::getImage2(int& size) const {
    return image(2, size);
}
const uint8_t* FirmwareFile::getImage3(int& size) const {
    return image(3, size);
}
