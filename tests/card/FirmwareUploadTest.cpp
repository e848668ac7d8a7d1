// The firmware download's commands and progress, against a card double that
// answers the verify with the CRC of the words it received.
#include <gtest/gtest.h>

#include "card/CanIntf.h"
#include "card/FirmwareCodes.h"
#include "card/FirmwareFile.h"
#include "tests/card/CardTestSupport.h"
#include "tests/support/FirmwareDoubles.h"
#include "tests/support/TempDir.h"

namespace {

using Step = RecordingProgress::Step;
using Words = std::vector<uint32_t>;

// Erase arguments. A download sends them in this order with the erases of images 1, 2 and 3, so
// the tests tell which image an attempt belongs to by the second word of its erase command.
const uint32_t kErase1 = 0x1F83C2A9, kErase2 = 0x47D05B3E, kErase3 = 0x2C9A6F81;

class FirmwareUpload : public ::testing::Test {
protected:
    // The driver double gets the shared card state. That state is declared before port, so it is
    // already constructed here, and the tests read what the driver recorded through card.
    FirmwareUpload() : port(0, std::make_unique<FakeCardDriver>(card)) {}

    // Command words (word 0) of the commands sent, from the first'th on.
    Words commandWords(size_t first = 0) const {
        Words words;
        for (size_t i = first; i < card.commands.size(); ++i) words.push_back(card.commands[i][0]);
        return words;
    }
    // Loads a file with these images and the version word 0x00020000.
    void loadFile(const std::vector<Bytes>& images) {
        writeWholeFile(dir.file("f.zfk"), [&] {
            const Bytes b = makeFirmwareFile(0x00020000, images, false);
            return std::string(b.begin(), b.end());
        }());
        // The download tests see the images only through this file as loaded back from disk.
        file.load(dir.file("f.zfk"));
    }

    FakeCardDriver::Shared card;
    CanIntf port;
    RecordingProgress progress;
    TempDir dir;
    FirmwareFile file;
};

// Block command words end in the number of data words that follow, as the command sizes 64 and 5
// show: 520 bytes are 130 words, sent as 63, 63 and 4. Each word packs four bytes with the first
// byte highest. Progress counts bytes from the base 1000: 1000+252=1252, then 1504, then 1520
// after the last 16 bytes.
TEST_F(FirmwareUpload, A520ByteImageGoesInBlocksOf63And63And4WordsBuiltBigEndian) {
    const Bytes image = countingBytes(520);
    port.uploadImage(kErase2, image.data(), 520, progress, 1000);

    ASSERT_EQ(commandWords(), (Words{0x60001, 0x7003F, 0x7003F, 0x70004, 0x72001}));
    EXPECT_EQ(card.commands[0][1], kErase2);
    EXPECT_EQ(card.commands[1].size(), 64u);
    EXPECT_EQ(card.commands[1][1], 0x00010203u);   // bytes 0-3
    EXPECT_EQ(card.commands[1][63], 0xF8F9FAFBu);  // bytes 248-251
    EXPECT_EQ(card.commands[2][1], 0xFCFDFEFFu);   // bytes 252-255
    EXPECT_EQ(card.commands[3].size(), 5u);
    EXPECT_EQ(card.commands[3][4], 0x04050607u);  // bytes 516-519
    // The verify carries the CRC of all 520 bytes. The double answers with the same value, so this
    // attempt passes at once.
    EXPECT_EQ(card.commands[4][1], bitwiseCrc32(image.data(), 520));
    EXPECT_EQ(card.received, image);

    const std::vector<Step> expected = {
        {"update", 1000, "Erasing flash"},
        {"update", 1000, "Uploading firmware to card"},
        {"update", 1252, ""},
        {"update", 1504, ""},
        {"update", 1520, ""},
        {"update", 1520, "Verifying"},
    };
    EXPECT_EQ(progress.steps, expected);
}

TEST_F(FirmwareUpload, ACountThatIsNoMultipleOf4IsRefusedBeforeAnyErase) {
    const Bytes image = countingBytes(8);
    // -4 divides by 4 but is refused with the same message, so a negative count never reaches the
    // erase.
    for (int count : {6, -4}) {
        EXPECT_DRAVELO_ERROR(
            port.uploadImage(kErase1, image.data(), count, progress, 0), 1,
            wxString::Format("Firmware byte count (%d) must be a multiple of 4", count)
                .ToStdString());
    }
    EXPECT_TRUE(card.commands.empty());
    EXPECT_TRUE(progress.steps.empty());
}

TEST_F(FirmwareUpload, AnErrorEndsTheAttemptAtThePositionReachedAndTheNextAttemptStartsOver) {
    const Bytes image = countingBytes(520);
    card.failAt = 2;  // the second block
    port.uploadImage(kErase3, image.data(), 520, progress, 100);

    // After the failure the attempt starts again from the erase, and the second attempt sends
    // every block and the verify.
    EXPECT_EQ(commandWords(),
              (Words{0x60001, 0x7003F, 0x7003F, 0x60001, 0x7003F, 0x7003F, 0x70004, 0x72001}));
    // In the first attempt, progress stood at 100+252=352 when the next block failed. The error
    // text is shown at that value, and a 2000 pause follows before progress returns to the base
    // 100.
    const std::vector<Step> firstAttempt(progress.steps.begin(), progress.steps.begin() + 5);
    const std::vector<Step> expected = {
        {"update", 100, "Erasing flash"},
        {"update", 100, "Uploading firmware to card"},
        {"update", 352, ""},
        {"update", 352, "Timeout sending command to card"},
        {"pause", 2000, ""},
    };
    EXPECT_EQ(firstAttempt, expected);
    EXPECT_EQ(progress.steps[5], (Step{"update", 100, "Erasing flash"}));
}

TEST_F(FirmwareUpload, NineBadVerifiesAreRetriedAndTheTenthAttemptSucceeds) {
    const Bytes image = countingBytes(8);
    // The double answers the first nine verifies wrongly, so attempts 1 to 9 fail and the tenth
    // passes. Each failure gives one retry message and one 2000 pause.
    card.badVerifies = 9;
    port.uploadImage(kErase1, image.data(), 8, progress, 0);
    EXPECT_EQ(card.commands.size(), 30u);  // erase, one block, verify, ten times
    int retries = 0, pauses = 0;
    for (const Step& s : progress.steps) {
        retries += s.text == "CRC check failed, retrying";
        pauses += s == Step{"pause", 2000, ""};
    }
    EXPECT_EQ(retries, 9);
    EXPECT_EQ(pauses, 9);
}

TEST_F(FirmwareUpload, TenFailedAttemptsAreAnErrorAndNeitherTheNextImageNorTheResetFollow) {
    loadFile({countingBytes(8), countingBytes(12), countingBytes(4)});
    card.versionWord = 0x00020000;  // image 1 is skipped
    // There are more bad verifies than attempts, so every attempt at image 2 fails.
    card.badVerifies = 1000;

    const DraveloError e = thrownBy([&] { port.downloadFirmware(file, progress); });
    EXPECT_EQ(e.code, 10);
    EXPECT_EQ(e.message().ToStdString(),
              "Error, unable to upload firmware to card: image 2 failed 10 times (CRC check "
              "failed). The card was not reset; run Update Firmware again.");

    // Download mode and card information, then ten attempts at image 2 only.
    Words expected = {0x80001, 0x50000};
    // Each attempt is an erase, one three-word block (12 bytes) and a verify; no reset word
    // follows the tenth attempt.
    for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {0x60001, 0x70003, 0x72001});
    EXPECT_EQ(commandWords(), expected);
    // Every erase carries kErase2: image 2 is retried and image 3 is never reached.
    for (size_t i = 2; i < card.commands.size(); i += 3) EXPECT_EQ(card.commands[i][1], kErase2);

    const auto& steps = progress.steps;
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps.front(),
              (Step{"begin", 116, "Firmware download|Downloading firmware to card"}));
    // The last failure is reported at 12, image 2's 12 bytes from base 0, then the error, a pause
    // and the end.
    const std::vector<Step> tail(steps.end() - 5, steps.end());
    const std::vector<Step> expectedTail = {
        {"update", 12, "CRC check failed, retrying"},
        {"pause", 2000, ""},
        {"update", 12, "Error, unable to upload firmware to card"},
        {"pause", 2000, ""},
        {"end", 0, ""},
    };
    EXPECT_EQ(tail, expectedTail);
    int pauses = 0;
    for (const Step& s : steps) pauses += s == Step{"pause", 2000, ""};
    // Ten pauses follow the ten failed verifies and one follows the error message, making 11.
    EXPECT_EQ(pauses, 11);
}

TEST_F(FirmwareUpload, DownloadSendsTheImagesInOrderAndResetsAtTheEnd) {
    const std::vector<Bytes> images = {countingBytes(8), countingBytes(12), countingBytes(4)};
    loadFile(images);
    const struct {
        uint32_t cardVersion;
        Words commands;
        int total;
        std::vector<std::pair<int, uint32_t>> imageStarts;  // base, erase code
    } cases[] = {
        {0x00010000,
         {0x80001, 0x50000, 0x60001, 0x70002, 0x72001, 0x60001, 0x70003, 0x72001, 0x60001, 0x70001,
          0x72001, 0xFF0000},
         124,
         {{0, kErase1}, {8, kErase2}, {20, kErase3}}},
        // The card has the file's version: image 1 is not sent and counts 0.
        {0x00020000,
         {0x80001, 0x50000, 0x60001, 0x70003, 0x72001, 0x60001, 0x70001, 0x72001, 0xFF0000},
         116,
         {{0, kErase2}, {12, kErase3}}},
    };
    for (const auto& c : cases) {
        // The same card and progress records serve both cases, so they are emptied before each
        // one.
        card.commands.clear();
        progress.steps.clear();
        card.versionWord = c.cardVersion;
        port.downloadFirmware(file, progress);

        EXPECT_EQ(commandWords(), c.commands) << c.cardVersion;
        // The first command's argument is the same whichever version the card reports.
        EXPECT_EQ(card.commands[0][1], 0x6E2B4D17u);
        std::vector<std::pair<int, uint32_t>> starts;
        // Erases sit at command indexes 2, 5, 8 and so on: they come after download mode and card
        // information, three commands per image.
        size_t command = 2;
        for (const Step& s : progress.steps) {
            if (s.text != "Erasing flash") continue;
            // Each "Erasing flash" value is the image's base in bytes. With every image sent the
            // bases are 0, 8 and 20, since an 8-byte and a 12-byte image come first; with image 1
            // skipped they are 0 and 12.
            starts.emplace_back(s.value, card.commands[command][1]);
            command += 3;
        }
        EXPECT_EQ(starts, c.imageStarts) << c.cardVersion;
        const auto& steps = progress.steps;
        EXPECT_EQ(steps.front(),
                  (Step{"begin", c.total, "Firmware download|Downloading firmware to card"}));
        EXPECT_EQ(steps[steps.size() - 2], (Step{"update", c.total, "Resetting card"}));
        EXPECT_EQ(steps.back(), (Step{"end", 0, ""}));
    }
}

TEST_F(FirmwareUpload, EmptyImagesTwoAndThreeAreStillErasedAndVerifiedWithCrc0) {
    loadFile({countingBytes(4)});
    port.downloadFirmware(file, progress);
    // The first two commands are skipped. Images 2 and 3 have no data, so each is only an erase
    // and a verify, with no block command.
    EXPECT_EQ(commandWords(2),
              (Words{0x60001, 0x70001, 0x72001, 0x60001, 0x72001, 0x60001, 0x72001, 0xFF0000}));
    // Commands 6 and 8 are the verifies of images 2 and 3; the CRC of no bytes is 0.
    EXPECT_EQ(card.commands[6][1], 0u);
    EXPECT_EQ(card.commands[8][1], 0u);
}

TEST_F(FirmwareUpload, ErrorsOutsideTheAttemptsPassOnAndEndTheProgress) {
    loadFile({countingBytes(4), countingBytes(4), countingBytes(4)});
    const struct {
        int failAt;
        bool progressBegun;
    } cases[] = {
        {0, false},  // download mode refused
        {1, false},  // card information
        {11, true},  // the reset
    };
    for (const auto& c : cases) {
        card.commands.clear();
        progress.steps.clear();
        card.failAt = c.failAt;
        EXPECT_DRAVELO_ERROR(port.downloadFirmware(file, progress), 8,
                             "Timeout sending command to card");
        // The failing command is recorded too. failAt 0 and 1 are the first two commands, and 11
        // is the reset that follows 2+3×3 commands.
        EXPECT_EQ(card.commands.size(), static_cast<size_t>(c.failAt + 1));
        // Progress begins only after card information, so the early failures leave no steps, while
        // a failed reset still ends the progress.
        EXPECT_EQ(!progress.steps.empty(), c.progressBegun) << c.failAt;
        if (c.progressBegun) {
            EXPECT_EQ(progress.steps.back(), (Step{"end", 0, ""}));
        }
    }
}

TEST_F(FirmwareUpload, AnImageSizeThatIsNoMultipleOf4EndsTheDownloadWithoutReset) {
    loadFile({countingBytes(4), countingBytes(6), countingBytes(4)});
    EXPECT_DRAVELO_ERROR(port.downloadFirmware(file, progress), 1,
                         "Firmware byte count (6) must be a multiple of 4");
    // The 6-byte count is refused before image 2's erase, so only image 1's three commands follow
    // the first two. Unlike a CRC failure, it is not retried.
    EXPECT_EQ(commandWords(), (Words{0x80001, 0x50000, 0x60001, 0x70001, 0x72001}));
    EXPECT_EQ(progress.steps.back(), (Step{"end", 0, ""}));
}

}  // namespace
