// parseVersion and the update-information file format, without a network.
#include <gtest/gtest.h>

#include <string>

#include "tools/core/ParseVersion.h"
#include "tools/core/UpdateInfo.h"
#include "tools/core/UpdateInfoReader.h"

namespace {

// Each part is masked to 8 bits: 256 gives 0x00, -1 gives 0xFF and -3 gives 0xFD. 2147483647 keeps
// its low byte 0xFF, and -2147483648 gives 0x00. A part outside 32-bit int range, a missing or
// extra part, a trailing character, a hexadecimal prefix or a non-digit gives -1.
TEST(ParseVersion, PacksThreeDecimalNumbersOrGivesMinusOne) {
    const struct {
        const char* text;
        int packed;
    } cases[] = {
        {"1.2.3", 0x010203},
        {"0.12.0", 0x000C00},
        {"256.1.1", 0x000101},  // each part masked to 8 bits
        {"1.-1.0", 0x01FF00},
        {" 1.\t+2. -3", 0x0102FD},  // leading white space and signs
        {"1.2.-2147483648", 0x010200},
        {"1.2.2147483647", 0x0102FF},
        {"1.2.2147483648", -1},  // beyond 32 bits, even where long is wider
        {"1.2.4294967299", -1},
        {"1.2.99999999999999999999", -1},
        {"1.2", -1},
        {"1.2.3.4", -1},  // the patch "3.4" is not a number
        {"1..3", -1},
        {".1.2", -1},
        {"1.2.", -1},
        {"1.2.3 beta", -1},
        {"1.2.3 ", -1},
        {"1.2.+", -1},
        {"1.2.0x10", -1},
        {"a.b.c", -1},
        {"", -1},
    };
    // Quotes make leading and trailing spaces visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(parseVersion(c.text), c.packed) << '"' << c.text << '"';
    EXPECT_EQ(parseVersion(wxString::FromUTF8("1.2.\xEF\xBC\x93")), -1);  // a full-width digit
}

// A version the file did not set keeps this; parseVersion never gives it.
constexpr int U = -2;

// Paths are held as UTF-8 std::string, so the expectations compare bytes.
struct Fields {
    int firmwareVersion, programVersion, driverVersion;
    std::string firmwarePath, programPath, driverPath0, driverPath1;
};

Fields fieldsOf(const UpdateInfo& info) {
    return {info.firmwareVersion,
            info.programVersion,
            info.driverVersion,
            info.firmwarePath.utf8_string(),
            info.programPath.utf8_string(),
            info.driverPaths[0].utf8_string(),
            info.driverPaths[1].utf8_string()};
}

void expectFields(const UpdateInfo& info, const Fields& want, const std::string& where) {
    const Fields got = fieldsOf(info);
    EXPECT_EQ(got.firmwareVersion, want.firmwareVersion) << where;
    EXPECT_EQ(got.programVersion, want.programVersion) << where;
    EXPECT_EQ(got.driverVersion, want.driverVersion) << where;
    EXPECT_EQ(got.firmwarePath, want.firmwarePath) << where;
    EXPECT_EQ(got.programPath, want.programPath) << where;
    EXPECT_EQ(got.driverPath0, want.driverPath0) << where;
    EXPECT_EQ(got.driverPath1, want.driverPath1) << where;
}

UpdateInfo freshInfo() {
    UpdateInfo info;
    info.firmwareVersion = info.programVersion = info.driverVersion = U;
    return info;
}

// Each case is read twice: whole through readUpdateInfoText, and one byte at a time through
// UpdateInfoReader. Both readings must give the same fields.
TEST(UpdateInfoFormat, FilesGiveTheirFields) {
    // "Path /" plus kMaxLineBytes letters exceeds the limit by six bytes. The whole line is
    // dropped rather than a prefix, so the firmware path stays "/short".
    const std::string longLine = "Path /" + std::string(UpdateInfoReader::kMaxLineBytes, 'a');
    const struct {
        const char* name;
        std::string text;
        Fields want;
    } cases[] = {
        {"three sections",
         "[Firmware]\nVersion 2.1.7\nPath /fw/q.zfk\n"
         "[Dravelo_Win]\nVersion 0.12.0\nPath /prog/setup.exe\n"
         "[Driver_Win]\nVersion 1.0.3\nPath /drv/x86.zip\n",
         {0x020107, 0x000C00, 0x010003, "/fw/q.zfk", "/prog/setup.exe", "/drv/x86.zip", ""}},
        {"trimming, case, tabs, comments, lines before any header",
         "# Update information\n   # note\nVersion 9.9.9\nPath /nowhere\n"
         "[ firmware ]\n\tVERSION\t1.2.3\n   path   /fw/a\tb  c   \n"
         "  [DRIVER_WIN]  \npAtH\t\t/drv/one\n\t# Version 5.5.5\n",
         {0x010203, U, U, "/fw/a b  c", "", "/drv/one", ""}},
        {"unknown, empty and unclosed headers select nothing",
         "[Firmware]\nVersion 1.0.0\n"
         "[Other]\nVersion 2.0.0\nPath /other\n"
         "[Firmware\nPath /after-unclosed\n"
         "[]\nVersion 3.0.0\n"
         "[Dravelo_Win]\n[Firmware\nVersion 4.0.0\n",
         {0x010000, 0x040000, U, "", "", "", ""}},
        {"only the exact keys count; a missing value clears",
         "[Firmware]\nVersion 1.2.3\nVersion\n"
         "[Dravelo_Win]\nVersion 1.2.3\nVersions 5.5.5\nVersion: 6.6.6\nPath /p\nPath\n"
         "[Driver_Win]\nVersion 1.2 beta\n",
         {-1, 0x010203, -1, "", "", "", ""}},
        {"later lines overwrite, driver paths fill element 0 then 1",
         "[Driver_Win]\nPath /drv/1\n[Firmware]\nPath /fw/old\nVersion 1.1.1\n"
         "[driver_win]\nPath /drv/2\nPath /drv/3\n[FIRMWARE]\nPath /fw/new\n",
         {0x010101, U, U, "/fw/new", "", "/drv/1", "/drv/3"}},
        {"an empty driver path leaves element 0 free",
         "[Driver_Win]\nPath\nPath /d\n",
         {U, U, U, "", "", "/d", ""}},
        {"CR, CR LF and LF line ends; byte-order mark; no end on the last line",
         "\xEF\xBB\xBF[Firmware]\rVersion 1.2.3\r\nPath /fw\n[Dravelo_Win]\r\n\r\n\rPath /p",
         {0x010203, U, U, "/fw", "/p", "", ""}},
        {"an over-long line is skipped whole",
         "[Firmware]\nPath /short\n" + longLine + "\nVersion 1.2.3\n",
         {0x010203, U, U, "/short", "", "", ""}},
        {"UTF-8 text, and single bytes where it is not UTF-8",
         "[Firmware]\nPath /fw/caf\xC3\xA9\n[Dravelo_Win]\nPath /p/caf\xE9\n",
         {U, U, U, "/fw/caf\xC3\xA9", "/p/caf\xC3\xA9", "", ""}},
    };
    for (const auto& c : cases) {
        UpdateInfo whole = freshInfo();
        readUpdateInfoText(whole, c.text.data(), c.text.size());
        expectFields(whole, c.want, std::string(c.name) + " (at once)");

        // Byte by byte, so every line end and the mark fall between two pieces.
        UpdateInfo pieces = freshInfo();
        UpdateInfoReader reader(pieces);
        for (char ch : c.text) reader.feed(&ch, 1);
        // finish is needed for a last line without a line end, such as "Path /p" in the line-ends
        // case. Without it, that line would never be applied.
        reader.finish();
        expectFields(pieces, c.want, std::string(c.name) + " (byte by byte)");
    }
}

// Reading sets only the fields the text names and leaves the error as it was.
TEST(UpdateInfoFormat, ReadingLeavesTheErrorAlone) {
    UpdateInfo info;
    info.error = "earlier";
    const std::string text = "[Firmware]\nVersion 1.2.3\n";
    readUpdateInfoText(info, text.data(), text.size());
    EXPECT_EQ(info.error, "earlier");
    EXPECT_EQ(info.firmwareVersion, 0x010203);
    EXPECT_EQ(info.driverVersion, -1);  // a fresh record marks versions not given
}

}  // namespace
