/*
 * Checks that a file name built from raw bytes by fileNameFromBytes gives back exactly those bytes
 * through fileNameBytes, whether or not they are valid UTF-8. It also checks that valid UTF-8
 * reads as wxString's own decoding, and that fileNameForDisplay shows stray bytes as replacements.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture/FileNames.h"

namespace {

TEST(FileNames, AnyBytesComeBackExactly) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"plain", "/tmp/a.log"},
        {"UTF-8", "/tmp/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.log"},
        {"Latin-1 bytes", "x_\xff\xfe.log"},
        {"cut-off sequence", "a\xe2\x82"},
        {"overlong slash", "a\xc0\xaf/"},
        {"surrogate", "\xed\xa0\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80"},
        {"stray continuation bytes", "\x80\xbf"},
        // The UTF-8 of a stand-in character: kept as its four bytes.
        {"stand-in spelt out", "\xf4\x80\x83\xbf"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every byte must survive the round trip. None may be normalized, merged, replaced or
        // dropped, even in the empty and malformed cases.
        EXPECT_EQ(fileNameBytes(fileNameFromBytes(c.bytes)), c.bytes);
    }
}

TEST(FileNames, UTF8ReadsAsItsCharactersAndStrayBytesShowAsReplacements) {
    const std::string utf8 = "/tmp/caf\xc3\xa9.log";
    EXPECT_EQ(fileNameFromBytes(utf8), wxString::FromUTF8(utf8.c_str()));
    // For valid UTF-8 the stored name and the displayed name are the same string; they differ only
    // where bytes do not decode.
    EXPECT_EQ(fileNameForDisplay(fileNameFromBytes(utf8)), wxString::FromUTF8(utf8.c_str()));
    EXPECT_EQ(fileNameForDisplay(fileNameFromBytes("x_\xff\xfe.log")),
              wxString::FromUTF8("x_\xef\xbf\xbd\xef\xbf\xbd.log"));
    EXPECT_EQ(fileNameFromBytes("\xff\xfe").length(), 2u);  // one character per stray byte
}

}  // namespace
