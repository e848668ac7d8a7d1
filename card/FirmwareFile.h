#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>

// A card firmware file (".zfk") held whole in memory once its magic word, its
// CRC-32 and the places of its images have been checked. Header (16 words,
// little-endian, or big-endian when the file starts E1 CA 05 50): 0 magic,
// 1 CRC-32 of every byte from offset 8 on, 2 version word, 3/4, 6/7, 9/10
// offset and size of images 1, 2 and 3; the rest unused. Image bytes are
// taken as they stand whatever the header's order.
class FirmwareFile {
public:
    static constexpr uint32_t MAGIC = 0xE1CA0550;
    static constexpr int HEADER_WORDS = 16;
    static constexpr int HEADER_BYTES = 64;

    FirmwareFile() = default;
    FirmwareFile(const FirmwareFile&) = delete;
    FirmwareFile& operator=(const FirmwareFile&) = delete;

    // Reads and checks the file; throws FirmwareFileError and is then not
    // loaded.
    void load(const wxString& path);

    // The getters throw FirmwareFileError until a file has been loaded.
    uint32_t getVersion() const;
    const uint8_t* getImage1(int& size) const;
    const uint8_t* getImage2(int& size) const;
    const uint8_t* getImage3(int& size) const;

    // The header in host order (all 0 until loaded).
    uint32_t headerWord(int index) const { return header[index]; }

private:
    void readFile(const wxString& path);
    void checkHeader();
    void checkImagePlaces() const;
    // Image n (1-3): its bytes and size.
    const uint8_t* image(int n, int& size) const;
    void requireLoaded() const;

    std::unique_ptr<uint8_t[]> buffer;
    size_t length = 0;
    uint32_t header[HEADER_WORDS] = {};
};
