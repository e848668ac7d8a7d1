// Firmware download of CanIntf.
#include <algorithm>
#include <cstdint>

#include "capture/DraveloError.h"
#include "card/CanIntf.h"
#include "card/CardOpcodes.h"
#include "card/Crc32.h"
#include "card/DriverProtocol.h"
#include "card/FirmwareCodes.h"
#include "card/FirmwareFile.h"
#include "card/FirmwareProgress.h"

namespace {
// Ends the progress display on every way out of the download.
class ProgressScope {
public:
    // begin runs here and end in the destructor, so the display is closed even when an upload
    // throws.
    ProgressScope(FirmwareProgress& progress, int maximum) : progress(progress) {
        progress.begin("Firmware download", "Downloading firmware to card", maximum);
    }
    ~ProgressScope() { progress.end(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    FirmwareProgress& progress;
};

// Image bytes go to the card as big-endian words: bytes 12 34 56 78 become 0x12345678.
uint32_t bigEndianWord(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// 1-3 for the erase code of an image, 0 for another code.
int imageNumber(uint32_t eraseCode) {
    // Position in FIRMWARE_ERASE_CODES plus one, so failure messages name images 1-3.
    for (int i = 0; i < 3; ++i)
        if (FIRMWARE_ERASE_CODES[i] == eraseCode) return i + 1;
    return 0;
}

wxString failureText(uint32_t eraseCode, const wxString& lastReason) {
    const int image = imageNumber(eraseCode);
    const wxString which = image ? wxString::Format("image %d", image) : wxString("the image");
    return wxString::Format(
        "Error, unable to upload firmware to card: %s failed %d times (%s). The card was not "
        "reset; run Update Firmware again.",
        which, FIRMWARE_ATTEMPTS, lastReason);
}
}  // namespace

void CanIntf::downloadFirmware(const FirmwareFile& file, FirmwareProgress& progress) {
    int size[3];
    const uint8_t* image[3] = {file.getImage1(size[0]), file.getImage2(size[1]),
                               file.getImage3(size[2])};
    // Progress positions are ints: refuse what they cannot count before the
    // card is touched.
    if (int64_t(size[0]) + size[1] + size[2] + FIRMWARE_RESET_UNITS > INT32_MAX)
        throw DraveloError(1, "Firmware images are too large to upload");

    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    buffer[0] = commandWord(OPCODE_DOWNLOAD_MODE, 1);
    buffer[1] = FIRMWARE_ACCESS_CODE;
    driver->command(buffer);
    // Word 2 of the card-info reply; when it equals the file's version, image 1 is skipped, and
    // its size of 0 both shortens the total and moves the other images' progress bases down.
    const uint32_t cardVersion = queryWord(OPCODE_CARD_INFO, 2);
    if (cardVersion == file.getVersion()) size[0] = 0;

    // Sizes 0, 4096 and 8192 give 12288 plus FIRMWARE_RESET_UNITS; image 2 then runs from 0 to
    // 4096 and image 3 from 4096 to 12288.
    const int total = size[0] + size[1] + size[2] + FIRMWARE_RESET_UNITS;
    ProgressScope scope(progress, total);
    if (size[0] != 0) uploadImage(FIRMWARE_ERASE_CODES[0], image[0], size[0], progress, 0);
    uploadImage(FIRMWARE_ERASE_CODES[1], image[1], size[1], progress, size[0]);
    uploadImage(FIRMWARE_ERASE_CODES[2], image[2], size[2], progress, size[0] + size[1]);
    // Reached only when every upload returned, since uploadImage throws after its last failed
    // attempt, so a card with a bad image is never reset.
    progress.update(total, "Resetting card");
    resetCard();
}

void CanIntf::uploadImage(uint32_t eraseCode, const uint8_t* bytes, int count,
                          FirmwareProgress& progress, int base) {
    // Checked before any attempt, so a bad count sends nothing; the upload moves whole 32-bit
    // words only.
    if (count < 0 || count % 4 != 0)
        throw DraveloError(
            1, wxString::Format("Firmware byte count (%d) must be a multiple of 4", count));
    wxString lastReason;
    for (int attempt = 0; attempt < FIRMWARE_ATTEMPTS; ++attempt) {
        // Each attempt restarts progress at base and begins with a fresh erase, so a retry never
        // builds on a partly written image.
        int position = base;
        progress.update(position, "Erasing flash");
        uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
        uint32_t crc = 0;
        try {
            buffer[0] = commandWord(OPCODE_ERASE, 1);
            buffer[1] = eraseCode;
            driver->command(buffer);
            // Computed from the image bytes; the verify command below sends it, and the card's
            // reply is compared with it.
            crc = crc32(bytes, static_cast<unsigned>(count), 0);
            progress.update(position, "Uploading firmware to card");
            for (int word = 0, words = count / 4; word < words;) {
                // Full blocks of FIRMWARE_BLOCK_WORDS, with the last block taking whatever words
                // remain.
                const int n = std::min(words - word, FIRMWARE_BLOCK_WORDS);
                // CanIntfLocal::command sends 4 bytes per counted word plus word 0, so n sets how
                // much of the buffer goes out.
                buffer[0] = commandWord(OPCODE_UPLOAD, static_cast<uint32_t>(n));
                for (int i = 0; i < n; ++i) buffer[1 + i] = bigEndianWord(bytes + 4 * (word + i));
                driver->command(buffer);
                word += n;
                // Progress counts image bytes, four per word, matching the total that
                // downloadFirmware passed to begin.
                position += 4 * n;
                progress.update(position, "");
            }
            progress.update(position, "Verifying");
            // Verify is the upload opcode with the verify modifier; the card's answer is read from
            // word 1 below.
            buffer[0] = commandWord(OPCODE_UPLOAD, 1) | COMMAND_MODIFIER_VERIFY;
            buffer[1] = crc;
            driver->command(buffer);
        } catch (const DraveloError& e) {
            progress.update(position, e.message());
            progress.pause(FIRMWARE_RETRY_PAUSE_MS);
            lastReason = e.message();
            continue;
        }
        // Success only when word 1 of the verify reply equals the CRC computed here; otherwise
        // this attempt counts as failed.
        if (buffer[1] == crc) return;
        lastReason = "CRC check failed";
        progress.update(position, "CRC check failed, retrying");
        progress.pause(FIRMWARE_RETRY_PAUSE_MS);
    }
    // Progress is moved to the image's end, base + count, before the final pause and throw.
    progress.update(base + count, "Error, unable to upload firmware to card");
    progress.pause(FIRMWARE_RETRY_PAUSE_MS);
    // Reporting this as success would tell the user a card with a broken image
    // was updated.
    throw DraveloError(10, failureText(eraseCode, lastReason));
}
