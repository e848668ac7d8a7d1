// Loading firmware files: both header byte orders, names that are not UTF-8,
// and every file refused with its text and left unloaded.
#include <gtest/gtest.h>

#include <functional>

#include "capture/FileNames.h"
#include "card/FirmwareFile.h"
#include "card/FirmwareFileError.h"
#include "tests/support/FirmwareFiles.h"
#include "tests/support/TempDir.h"

namespace {

// Copies the bytes into a string unchanged, so bytes of any value reach the file.
void writeBytes(const std::string& path, const Bytes& bytes) {
    writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

// The text of the FirmwareFileError that f throws ("" and a failure if none).
std::string errorOf(const std::function<void()>& f) {
    // Only a FirmwareFileError is caught; any other exception passes on to gtest.
    try {
        f();
    } catch (const FirmwareFileError& e) {
        return e.message().ToStdString();
    }
    ADD_FAILURE() << "no FirmwareFileError thrown";
    return "";
}

// Three images of 8, 12 and 4 bytes; the different second arguments keep their contents apart.
const std::vector<Bytes> kImages = {countingBytes(8, 0x10), countingBytes(12, 0x40),
                                    countingBytes(4, 0x80)};

TEST(FirmwareFile, BothHeaderOrdersGiveTheSameVersionAndImages) {
    TempDir dir;
    for (bool bigEndian : {false, true}) {
        const Bytes bytes = makeFirmwareFile(0x01020304, kImages, bigEndian);
        // The first bytes tell the order: 50 05 CA E1 or E1 CA 05 50.
        EXPECT_EQ(bytes[0], bigEndian ? 0xE1 : 0x50);
        writeBytes(dir.file("f.zfk"), bytes);
        FirmwareFile file;
        file.load(dir.file("f.zfk"));
        EXPECT_EQ(file.getVersion(), 0x01020304u) << bigEndian;
        // headerWord(0) gives MAGIC for both orders, so header words are read in the file's own
        // order.
        EXPECT_EQ(file.headerWord(0), FirmwareFile::MAGIC);
        const std::function<const uint8_t*(int&)> getters[] = {
            [&](int& n) { return file.getImage1(n); },
            [&](int& n) { return file.getImage2(n); },
            [&](int& n) { return file.getImage3(n); },
        };
        for (int i = 0; i < 3; ++i) {
            int size = -1;
            const uint8_t* image = getters[i](size);
            ASSERT_EQ(size, static_cast<int>(kImages[i].size())) << bigEndian << " image " << i;
            // Image bytes stand as stored whatever the header's order.
            EXPECT_EQ(Bytes(image, image + size), kImages[i]) << bigEndian << " image " << i;
        }
    }
}

TEST(FirmwareFile, ImagesMayShareBytesAndBeEmpty) {
    TempDir dir;
    Bytes bytes = makeFirmwareFile(7, {countingBytes(8)}, false);
    // Words 6 and 7 are image 2's offset and size, and words 9 and 10 are image 3's. The file is
    // 64 + 8 = 72 bytes, so image 3 starts exactly at the end, and a zero size there is accepted.
    setHeaderWord(bytes, 6, 64);  // image 2 is image 1 again
    setHeaderWord(bytes, 7, 8);
    setHeaderWord(bytes, 9, 72);  // image 3: nothing, right at the end of the file
    setHeaderWord(bytes, 10, 0);
    writeBytes(dir.file("f.zfk"), bytes);
    FirmwareFile file;
    file.load(dir.file("f.zfk"));
    int size2 = 0, size3 = -1;
    EXPECT_EQ(file.getImage2(size2)[7], 7);
    file.getImage3(size3);
    EXPECT_EQ(size2, 8);
    EXPECT_EQ(size3, 0);
}

TEST(FirmwareFile, GettersOfAFileNeverLoadedRefuse) {
    // Each getter refuses with the same text until a load succeeds.
    FirmwareFile file;
    int size = 0;
    for (const auto& get : std::vector<std::function<void()>>{
             [&] { file.getVersion(); }, [&] { file.getImage1(size); },
             [&] { file.getImage2(size); }, [&] { file.getImage3(size); }})
        EXPECT_EQ(errorOf(get), "File has not been loaded");
}

TEST(FirmwareFile, BadFilesAreRefusedWithTheirTextAndLeftUnloaded) {
    // With the 64-byte header and the images of 8, 12 and 4 bytes, the file is 88 bytes, and image
    // 2 starts at 72. So offset 89 for image 1 lies past the end, and size 17 for image 2 ends at
    // 89, one byte past it. Offsets or sizes near 2^32 that would wrap an unsigned sum are refused
    // as well, as is size 0x80000000.
    const Bytes good = makeFirmwareFile(7, kImages, false);
    const Bytes goodBig = makeFirmwareFile(7, kImages, true);
    const auto changed = [](Bytes b, size_t at) {
        // Flipping one bit leaves the length and magic as they were, so the CRC check has to catch
        // the change: the CRC covers the images, the version and even unused header words.
        b[at] ^= 0x01;
        return b;
    };
    const auto withWord = [&](int index, uint32_t value, bool big = false) {
        Bytes b = big ? goodBig : good;
        setHeaderWord(b, index, value, big);
        return b;
    };
    const std::string pastEnd = " of the firmware file reaches past the end of the file";
    const struct {
        const char* what;
        Bytes bytes;
        std::string text;
    } cases[] = {
        {"empty", {}, "File is too short to be a CAN card firmware file"},
        {"63 bytes", Bytes(good.begin(), good.begin() + 63),
         "File is too short to be a CAN card firmware file"},
        {"magic of neither order", withWord(0, 0xE1CA0551),
         "File does not seem to be a CAN card firmware file"},
        {"magic with half its bytes swapped", withWord(0, 0x0550E1CA),
         "File does not seem to be a CAN card firmware file"},
        {"byte of image 2 changed", changed(good, 64 + 8 + 3),
         "File CRC doesn't match.  File may be corrupted"},
        {"unused header word 12 changed", changed(good, 48),
         "File CRC doesn't match.  File may be corrupted"},
        {"version changed, big-endian", changed(goodBig, 8),
         "File CRC doesn't match.  File may be corrupted"},
        {"CRC word stored little-endian in a big-endian file",
         [&] {
             // The CRC word (bytes 4 to 7) must be stored in the file's own order; reversing its
             // bytes in a big-endian file is enough to fail.
             Bytes b = goodBig;
             std::swap(b[4], b[7]);
             std::swap(b[5], b[6]);
             return b;
         }(),
         "File CRC doesn't match.  File may be corrupted"},
        {"image 1 starts past the end", withWord(3, 89), "Image 1" + pastEnd},
        {"image 2 ends one byte past the end", withWord(7, 17), "Image 2" + pastEnd},
        {"image 3 offset wraps 32 bits", withWord(9, 0xFFFFFFFC), "Image 3" + pastEnd},
        {"image 3 size wraps 32 bits, big-endian", withWord(10, 0xFFFFFFF8, true),
         "Image 3" + pastEnd},
        {"image 1 size 0x80000000", withWord(4, 0x80000000), "Image 1" + pastEnd},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeBytes(dir.file("bad.zfk"), c.bytes);
        // Each case loads into a fresh object, and after the refused load getVersion must still
        // refuse.
        FirmwareFile file;
        EXPECT_EQ(errorOf([&] { file.load(dir.file("bad.zfk")); }), c.text) << c.what;
        EXPECT_EQ(errorOf([&] { file.getVersion(); }), "File has not been loaded") << c.what;
    }
}

TEST(FirmwareFile, AFailedLoadUnloadsAFileLoadedBefore) {
    TempDir dir;
    writeBytes(dir.file("good.zfk"), makeFirmwareFile(7, kImages, false));
    FirmwareFile file;
    // A failed load also throws away a file that loaded earlier: its images are refused and header
    // word 2 reads 0.
    file.load(dir.file("good.zfk"));
    writeBytes(dir.file("bad.zfk"), Bytes(10, 0));
    errorOf([&] { file.load(dir.file("bad.zfk")); });
    int size = 0;
    EXPECT_EQ(errorOf([&] { file.getImage2(size); }), "File has not been loaded");
    EXPECT_EQ(file.headerWord(2), 0u);
}

TEST(FirmwareFile, PathsThatAreNoReadableFile) {
    TempDir dir;
    // A missing file and a directory both fail with the same open message, which quotes the path.
    for (const std::string& path : {dir.file("missing.zfk"), dir.path()}) {
        FirmwareFile file;
        EXPECT_EQ(errorOf([&] { file.load(path); }),
                  "Unable to open file " + path + " for reading");
    }
}

TEST(FirmwareFile, ANameThatIsNotUTF8LoadsAndShowsReplacementsInItsError) {
    TempDir dir;
    // Bytes 0xFF and 0xFE are not valid UTF-8, yet a name made by fileNameFromBytes still opens
    // the file.
    const std::string path = dir.file("f_\xff\xfe.zfk");
    writeBytes(path, makeFirmwareFile(7, kImages, false));
    FirmwareFile file;
    try {
        file.load(fileNameFromBytes(path));
    } catch (const FirmwareFileError& e) {
        FAIL() << "not loaded: " << e.message().utf8_str();
    }
    EXPECT_EQ(file.getVersion(), 7u);

    try {
        file.load(fileNameFromBytes(dir.file("g_\xff.zfk")));
        FAIL() << "loaded";
    } catch (const FirmwareFileError& e) {
        // In the error text each invalid byte shows as U+FFFD, bytes EF BF BD in UTF-8.
        EXPECT_EQ(e.message(), wxString::FromUTF8("Unable to open file " +
                                                  dir.file("g_\xef\xbf\xbd.zfk") + " for reading"));
    }
}

}  // namespace
