/*
 * Carries out a card's firmware-download commands on its SimFirmwareState. A download goes in
 * order: enter download mode with the access code, erase one of three images (which makes it the
 * current one), append blocks of words to it, then verify it against a CRC the caller sends.
 * simFinishDownload ends the download on a reset, and only a verified image 1 changes the version
 * word the card reports. describeFirmware turns the whole state, with each image's CRC, into one
 * line of text.
 */
#include "sim/SimFirmware.h"

#include <cstdio>
#include <sstream>

#include "card/Crc32.h"
#include "card/DriverProtocol.h"
#include "card/FirmwareCodes.h"

namespace {
uint32_t crcOf(const std::vector<uint8_t>& bytes) {
    return crc32(bytes.data(), static_cast<unsigned>(bytes.size()), 0);
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

uint32_t verify(CommandCall& c, SimFirmwareState& fw, std::vector<uint8_t>& image) {
    uint32_t crc = crcOf(image);
    // With badVerifies set, the CRC answered is inverted, so the verify fails; BAD_VERIFY_ALWAYS
    // is never counted down, so it fails every verify.
    if (fw.badVerifies > 0) {
        if (fw.badVerifies != SimFirmwareState::BAD_VERIFY_ALWAYS) --fw.badVerifies;
        crc = ~crc;
    }
    // fw.image is 1-3 here, since simWriteImage checks it first; the computed CRC is answered
    // whether or not it matched.
    fw.verified[fw.image - 1] = c.params[0] == crc;
    c.result(crc);
    return DRIVER_OK;
}
}  // namespace

uint32_t simEnterDownloadMode(CommandCall& c) {
    if (c.params[0] != FIRMWARE_ACCESS_CODE) return DRIVER_BAD_PARAMETER;
    SimFirmwareState& fw = c.card.firmware;
    fw.downloadMode = true;
    fw.image = 0;
    return DRIVER_OK;
}

uint32_t simEraseImage(CommandCall& c) {
    SimFirmwareState& fw = c.card.firmware;
    if (!fw.downloadMode) return DRIVER_BAD_COMMAND;
    // The nth entry of FIRMWARE_ERASE_CODES selects image n+1 and starts its bytes and its verify
    // flag over; any other code leaves the state untouched.
    for (int n = 0; n < 3; ++n) {
        if (c.params[0] != FIRMWARE_ERASE_CODES[n]) continue;
        fw.image = n + 1;
        fw.received[n].clear();
        fw.verified[n] = false;
        return DRIVER_OK;
    }
    return DRIVER_BAD_PARAMETER;
}

uint32_t simWriteImage(CommandCall& c) {
    SimFirmwareState& fw = c.card.firmware;
    if (!fw.downloadMode || fw.image == 0) return DRIVER_BAD_COMMAND;
    std::vector<uint8_t>& image = fw.received[fw.image - 1];
    if (c.modifier == COMMAND_MODIFIER_VERIFY) {
        if (c.paramCount != 1) return DRIVER_BAD_PARAMETER;
        return verify(c, fw, image);
    }
    // A block that would pass the limit is refused whole, so an image never holds only part of a
    // block.
    if (image.size() + 4 * c.paramCount > SimFirmwareState::IMAGE_LIMIT)
        return DRIVER_BAD_PARAMETER;
    // Each word goes in with its most significant byte first: 0x11223344 appends 0x11, 0x22, 0x33,
    // 0x44.
    for (uint32_t i = 0; i < c.paramCount; ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            image.push_back(static_cast<uint8_t>(c.params[i] >> shift));
    return DRIVER_OK;
}

void simFinishDownload(SimCard& card) {
    SimFirmwareState& fw = card.firmware;
    if (!fw.downloadMode) return;
    const std::vector<uint8_t>& image1 = fw.received[0];
    // An unverified image 1, or one shorter than a word, leaves the version word unchanged.
    if (fw.verified[0] && image1.size() >= 4)
        card.versionWord = uint32_t(image1[0]) << 24 | uint32_t(image1[1]) << 16 |
                           uint32_t(image1[2]) << 8 | image1[3];
    // Download mode ends and completed counts up whether or not any image was verified.
    fw.downloadMode = false;
    fw.image = 0;
    ++fw.completed;
}

std::string describeFirmware(const SimCard& card) {
    const SimFirmwareState& fw = card.firmware;
    std::ostringstream out;
    out << "mode=" << (fw.downloadMode ? 1 : 0) << " image=" << fw.image;
    for (int n = 0; n < 3; ++n) out << " bytes" << n + 1 << "=" << fw.received[n].size();
    for (int n = 0; n < 3; ++n) out << " crc" << n + 1 << "=" << hex(crcOf(fw.received[n]));
    out << " verified=" << fw.verified[0] << fw.verified[1] << fw.verified[2]
        << " downloads=" << fw.completed << " badverifies=" << fw.badVerifies;
    return out.str();
}
