// A firmware download to the simulated card through the card layer, and the
// card's side of it: download mode, erase codes, block writes, verify, reset.
#include <gtest/gtest.h>

#include <sstream>

#include "card/CanIntf.h"
#include "card/CanIntfLocal.h"
#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"
#include "card/FirmwareFile.h"
#include "tests/card/CardTestSupport.h"
#include "tests/support/FirmwareDoubles.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Image 1 of a file for the simulated card starts with the file's version
// word, which the card reports after the download.
Bytes image1For(uint32_t version, size_t n) {
    // The version goes into the first four bytes most significant first, 0x00030001 as 00 03 00
    // 01, over the counting pattern.
    Bytes image = countingBytes(n, 0x30);
    for (int i = 0; i < 4; ++i) image[i] = static_cast<uint8_t>(version >> (24 - 8 * i));
    return image;
}

// Each test gets a fresh simulator with two cards, its own directory and its own file; SetUp stops
// the test at once if the simulator did not start.
class SimFirmware : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.ready()) << sim.error(); }

    // One value of the "firmware CARD" reply.
    std::string firmware(const std::string& key, int card = 1) {
        std::istringstream in(sim.control("firmware " + std::to_string(card)));
        // Matches whole keys only, since the prefix tested includes the '=': asking for bytes1
        // cannot take a bytes10 word. An absent key gives "?".
        for (std::string word; in >> word;)
            if (word.compare(0, key.size() + 1, key + "=") == 0) return word.substr(key.size() + 1);
        return "?";
    }
    uint32_t versionWord(int card = 1) {
        // Card N answers on port 2N, so card 1 is reached through port 2; the version word is the
        // second result word of the card information reply.
        CanIntf port(2 * card);
        uint32_t buffer[COMMAND_BUFFER_WORDS] = {commandWord(OPCODE_CARD_INFO)};
        port.command(buffer);
        return buffer[2];
    }
    void load(const std::vector<Bytes>& images, uint32_t version, bool bigEndian) {
        // The file goes through disk and FirmwareFile::load, so each test also reads back the byte
        // order it was written in.
        const Bytes b = makeFirmwareFile(version, images, bigEndian);
        writeWholeFile(dir.file("f.zfk"), std::string(b.begin(), b.end()));
        file.load(dir.file("f.zfk"));
    }

    SimProcess sim{2};
    TempDir dir;
    FirmwareFile file;
    RecordingProgress progress;
};

TEST_F(SimFirmware, AFullDownloadLeavesTheCardWithTheFilesImagesAndVersion) {
    for (bool bigEndian : {false, true}) {
        // Each pass uses a version the card does not hold yet, so image 1 is sent both times.
        const uint32_t version = bigEndian ? 0x00030002 : 0x00030001;
        const std::vector<Bytes> images = {image1For(version, 1000), countingBytes(2524, 7),
                                           countingBytes(256, 9)};
        load(images, version, bigEndian);
        // The card's own firmware version is set apart from the file's version word, so the checks
        // below can tell the two apart.
        ASSERT_EQ(sim.control("card 1 firmware 0x00020305"), "ok");
        CanIntf(2).downloadFirmware(file, progress);

        EXPECT_EQ(versionWord(), version) << bigEndian;
        EXPECT_EQ(CanIntf(2).getCardInfo().firmwareVersion, "2.03.05");  // not the file's
        EXPECT_EQ(firmware("mode"), "0");
        // One digit per image, here all three verified; the same-version test shows 011 when image
        // 1 is skipped.
        EXPECT_EQ(firmware("verified"), "111");
        for (int n = 0; n < 3; ++n) {
            const std::string i = std::to_string(n + 1);
            EXPECT_EQ(firmware("bytes" + i), std::to_string(images[n].size()));
            char crc[16];
            std::snprintf(crc, sizeof crc, "0x%08x",
                          bitwiseCrc32(images[n].data(), images[n].size()));
            EXPECT_EQ(firmware("crc" + i), crc) << "image " << i;
        }
        EXPECT_EQ(firmware("mode", 0), "0");  // the other card saw nothing
        EXPECT_EQ(firmware("bytes2", 0), "0");
    }
    EXPECT_EQ(firmware("downloads"), "2");
}

TEST_F(SimFirmware, TheSameVersionAgainSendsNoImage1) {
    const uint32_t version = 0x00010000;  // the card's version word after power-on
    // Matching the power-on version word makes the download skip image 1: bytes1 stays 0 and its
    // verify digit is 0.
    ASSERT_EQ(versionWord(), version);
    load({image1For(version, 8), countingBytes(8)}, version, false);
    CanIntf(2).downloadFirmware(file, progress);
    EXPECT_EQ(firmware("bytes1"), "0");
    EXPECT_EQ(firmware("bytes2"), "8");
    EXPECT_EQ(firmware("verified"), "011");
    EXPECT_EQ(versionWord(), version);
}

TEST_F(SimFirmware, AVerifyThatNeverMatchesFailsTheDownloadAndLeavesTheCardInDownloadMode) {
    load({image1For(0x00050000, 64), countingBytes(8), countingBytes(8)}, 0x00050000, false);
    // With this setting the verifies on card 1 do not match, so the download gives up after ten
    // tries of image 1 with code 10, before image 2 is written and with the version unchanged.
    ASSERT_EQ(sim.control("card 1 badverify 0xFFFFFFFF"), "ok");
    const DraveloError e = thrownBy([&] { CanIntf(2).downloadFirmware(file, progress); });
    EXPECT_EQ(e.code, 10);
    EXPECT_NE(e.message().Find("image 1 failed 10 times"), wxNOT_FOUND) << e.message();
    EXPECT_EQ(firmware("mode"), "1");
    EXPECT_EQ(firmware("downloads"), "0");
    EXPECT_EQ(firmware("bytes2"), "0");
    EXPECT_EQ(versionWord(), 0x00010000u);

    // A bounded fault: two bad verifies, and the third attempt goes through.
    ASSERT_EQ(sim.control("card 1 badverify 2"), "ok");
    // With the count set to 2 the third attempt passes, and the card's badverifies field is back
    // to 0.
    CanIntf(2).downloadFirmware(file, progress);
    EXPECT_EQ(firmware("badverifies"), "0");
    EXPECT_EQ(versionWord(), 0x00050000u);
}

TEST_F(SimFirmware, TheCardRefusesDownloadCommandsOutsideDownloadModeAndUnknownCodes) {
    // A bare driver sends command words in any order, outside downloadFirmware's sequence, so the
    // card's own refusals show.
    CanIntfLocal driver;
    driver.open(2);
    const auto send = [&](uint32_t word, uint32_t param) {
        uint32_t buffer[COMMAND_BUFFER_WORDS] = {word, param};
        driver.command(buffer);
    };
    const char* badCommand = "CAN driver reported a bad command code";
    const char* badParameter = "CAN driver reported a bad parameter";
    // Outside download mode the erase, block write and verify words are refused as bad command
    // codes.
    EXPECT_DRAVELO_ERROR(send(0x60001, 0x1F83C2A9), 1, badCommand);
    EXPECT_DRAVELO_ERROR(send(0x70001, 0x01020304), 1, badCommand);
    EXPECT_DRAVELO_ERROR(send(0x72001, 0), 1, badCommand);
    EXPECT_DRAVELO_ERROR(send(0x80001, 0x6E2B4D18), 1, badParameter);  // wrong access code
    EXPECT_EQ(firmware("mode"), "0");
    send(0x80001, 0x6E2B4D17);
    EXPECT_EQ(firmware("mode"), "1");
    EXPECT_DRAVELO_ERROR(send(0x70001, 0x01020304), 1, badCommand);  // no image erased yet
    EXPECT_DRAVELO_ERROR(send(0x60001, 0x12345678), 1, badParameter);
    // The erase code picks the image, as the image field shows; the block write then adds four
    // bytes, one parameter word, to image 3.
    send(0x60001, 0x2C9A6F81);
    EXPECT_EQ(firmware("image"), "3");
    send(0x70001, 0x01020304);
    EXPECT_EQ(firmware("bytes3"), "4");
    EXPECT_DRAVELO_ERROR(send(0x72000, 0), 1, badParameter);  // verify without its CRC
    // Reset ends download mode; image 1 was never written, so the version stays.
    send(commandWord(OPCODE_RESET), 0);
    EXPECT_EQ(firmware("mode"), "0");
    EXPECT_EQ(versionWord(), 0x00010000u);
}

}  // namespace
