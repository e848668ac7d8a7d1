#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "capture/LineReader.h"
#include "tests/support/TempDir.h"

namespace {

// The definition of the line ends: LF, CR LF or a lone CR; text after the
// last line end is one more line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(line.substr(0, LineReader::kMaxKept));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line.substr(0, LineReader::kMaxKept));
    return lines;
}

std::string randomText(std::mt19937& rng) {
    // Mostly short lines, some longer than what is kept, some longer than the
    // smallest buffer; ends and NULs anywhere, CR and LF often side by side.
    const char pieces[] = {'a', 'b', ' ', '\t', '\0', '\r', '\n'};
    std::string text;
    const int lines = std::uniform_int_distribution<int>(0, 300)(rng);
    for (int l = 0; l < lines; ++l) {
        const int kind = std::uniform_int_distribution<int>(0, 20)(rng);
        const int length = kind == 0 ? 3000 : kind == 1 ? 1100 : kind * 3;
        for (int i = 0; i < length; ++i)
            text += pieces[std::uniform_int_distribution<int>(0, 4)(rng)];
        text += pieces[std::uniform_int_distribution<int>(5, 6)(rng)];
        if (kind % 3 == 0) text += pieces[std::uniform_int_distribution<int>(5, 6)(rng)];
    }
    if (lines % 2) text += "tail without end";
    return text;
}

TEST(LineReader, SplitsAtEveryKindOfLineEndWhereverTheBlocksEnd) {
    std::mt19937 rng(20260101);
    TempDir dir;
    for (int round = 0; round < 60; ++round) {
        const std::string text = randomText(rng);
        const std::string path = dir.file("lines");
        writeWholeFile(path, text);
        for (size_t bufferSize : {size_t(1024), size_t(1031), size_t(1 << 16)}) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            LineReader reader(fd, bufferSize);
            std::vector<std::string> got;
            std::string_view line;
            while (reader.next(line, false)) got.emplace_back(line);
            ::close(fd);
            ASSERT_EQ(got, splitLines(text)) << "round " << round << " buffer " << bufferSize;
        }
    }
}

TEST(LineReader, AGrowingFileGivesOnlyWholeLines) {
    TempDir dir;
    const std::string path = dir.file("growing");
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int in = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0);
    LineReader reader(in);
    std::string_view line;
    auto append = [&](const std::string& s) {
        ASSERT_EQ(::write(out, s.data(), s.size()), ssize_t(s.size()));
    };

    EXPECT_FALSE(reader.next(line, true));
    append("first ha");
    EXPECT_FALSE(reader.next(line, true));  // half a line waits for the rest
    append("lf\r");
    ASSERT_TRUE(reader.next(line, true));
    EXPECT_EQ(line, "first half");
    EXPECT_FALSE(reader.next(line, true));
    append("\nsecond\n");  // the LF completes the CR LF, it is no empty line
    ASSERT_TRUE(reader.next(line, true));
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(reader.next(line, true));
    ::close(in);
    ::close(out);
}

// A terminal's master side whose other side wrote and went away: what was
// written reads, then every read fails with EIO, as a failing disk's would.
TEST(LineReader, LinesBeforeAFailedReadAreGivenThenTheErrorNotAnEnd) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const std::string written = "1 CAN0: 0x1 -\n2 CAN0: 0x2 -\n3 CAN0: 0x3";  // the last cut short
    ASSERT_EQ(::write(slave, written.data(), written.size()), ssize_t(written.size()));
    ::close(slave);

    LineReader reader(master);
    std::vector<std::string> got;
    std::string_view line;
    while (reader.next(line, false)) got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"1 CAN0: 0x1 -", "2 CAN0: 0x2 -"}));
    EXPECT_EQ(reader.error(), EIO);
    EXPECT_FALSE(reader.next(line, false));  // and it stays failed
    ::close(master);
}

}  // namespace
