/*
 * Exercises LogReader::open and getFrame over plain files, a followed file, a FIFO, a device and a
 * failing read. The tests expect getFrame to return true with a parsed frame, and false for a line
 * it cannot parse or when no whole line is there yet. Opened with true, the reader throws
 * EndOfFileException at the end of its data; opened with false, it keeps returning false instead.
 * After the end or a read failure the reader refuses further calls with DraveloError, and a source
 * that cannot be opened raises code 12 naming it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "capture/CanFrame.h"
#include "capture/DraveloError.h"
#include "capture/EndOfFileException.h"
#include "capture/FileNames.h"
#include "capture/LogReader.h"
#include "capture/SourceFailure.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TempDir.h"

namespace {

TEST(LogReader, ReadsLinesThenEndsThenIsClosed) {
    TempDir dir;
    const std::string path = dir.file("a.log");
    // Leading spaces, CR LF line ends, a line that is no frame, and a last RTR line without a line
    // end that must still be read once the file ends.
    writeWholeFile(path, "        1 CAN0: 0x00000001 - \r\nnot a frame\r\n2 RTR3: 0x2");
    auto reader = LogReader::open(path, true);
    CanFrame f;
    ASSERT_TRUE(reader->getFrame(f));
    EXPECT_EQ(f.timestamp, 1u);
    // The unparsable middle line gives false, not an exception, so the caller simply asks again.
    EXPECT_FALSE(reader->getFrame(f));
    ASSERT_TRUE(reader->getFrame(f));  // the last line has no line end
    EXPECT_EQ(f.timestamp, 2u);
    EXPECT_EQ(f.port, 3);
    EXPECT_THROW(reader->getFrame(f), EndOfFileException);
    // Once the end has been thrown the reader is closed, so a further call fails with code 4
    // instead of ending again.
    try {
        reader->getFrame(f);
        FAIL() << "a closed reader must refuse";
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.code, 4);
        EXPECT_EQ(e.message(), "Log file not open");
    }
}

TEST(LogReader, AnEmptyFileEndsAtOnce) {
    TempDir dir;
    writeWholeFile(dir.file("e.log"), "");
    auto reader = LogReader::open(dir.file("e.log"), true);
    CanFrame f;
    EXPECT_THROW(reader->getFrame(f), EndOfFileException);
}

TEST(LogReader, WhatCannotBeOpenedIsError12) {
    TempDir dir;
    // A name that does not exist and a directory must both fail at open, each with code 12 and the
    // name in the message.
    for (const std::string& name : {dir.file("missing.log"), dir.path()}) {
        try {
            LogReader::open(name, true);
            FAIL() << name;
        } catch (const DraveloError& e) {
            EXPECT_EQ(e.code, 12);
            EXPECT_EQ(e.message(), "Unable to open log file: " + name);
        }
    }
}

TEST(LogReader, FollowingAFileReadsWhatIsAppendedAndNeverEnds) {
    TempDir dir;
    const std::string path = dir.file("f.log");
    writeWholeFile(path, "");
    // Opened with false, running out of data is not the end of the source.
    auto reader = LogReader::open(path, false);
    // A separate descriptor appends, as another process writing the log would.
    const int out = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    auto append = [&](const std::string& s) {
        ASSERT_EQ(::write(out, s.data(), s.size()), ssize_t(s.size()));
    };
    CanFrame f;
    EXPECT_FALSE(reader->getFrame(f));  // nothing yet, and no end
    append("        7 CAN0: 0x00000070 - 0x");
    EXPECT_FALSE(reader->getFrame(f));  // the line is still being written
    // Only when the line end arrives is the line parsed: the two writes join into data byte 0x11,
    // so the length is 1.
    append("11 \r\n");
    ASSERT_TRUE(reader->getFrame(f));
    EXPECT_EQ(f.id, 0x70u);
    EXPECT_EQ(f.length(), 1u);
    EXPECT_EQ(f.data[0], 0x11);
    // With everything consumed, a followed reader goes back to false rather than ending.
    EXPECT_FALSE(reader->getFrame(f));
    ::close(out);
}

TEST(LogReader, ADeviceIsRefused) {
    try {
        LogReader::open("/dev/zero", true);  // it would never end
        FAIL() << "opened";
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.code, 12);
        EXPECT_EQ(e.message(), "Unable to open log file: /dev/zero");
    }
}

// Asks until the source gives a frame, ends or fails, for at most ten seconds.
enum class Got { Frame, End, Nothing };
// Polls without sleeping: a false from getFrame only loops again, and any exception other than
// EndOfFileException passes to the calling test.
Got nextFrame(LogReader& reader, CanFrame& frame) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        try {
            if (reader.getFrame(frame)) return Got::Frame;
        } catch (const EndOfFileException&) {
            return Got::End;
        }
    }
    return Got::Nothing;
}

TEST(LogReader, AFifoOpensWithoutAWriterAndIsReadUntilItsWritersHaveGone) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoWatchdog watchdog(fifo);
    // Opening a FIFO for reading must not wait for a writer, and the watchdog assertion below is
    // how the test shows the call returned.
    auto reader = LogReader::open(fifo, true);
    ASSERT_FALSE(watchdog.fired()) << "the open waited for a writer";
    CanFrame f;
    EXPECT_FALSE(reader->getFrame(f));  // no writer yet: nothing, and no end

    // With O_NONBLOCK, opening a FIFO for writing fails instead of waiting when no reader holds
    // it, so success also shows the reader keeps it open.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    auto write = [&](const std::string& s) {
        ASSERT_EQ(::write(writer, s.data(), s.size()), ssize_t(s.size()));
    };
    // One whole line and the start of a second, so only the first frame may be given.
    write("1 CAN0: 0x1 -\n2 CAN0: 0x");
    ASSERT_EQ(nextFrame(*reader, f), Got::Frame);
    EXPECT_EQ(f.id, 1u);
    EXPECT_FALSE(reader->getFrame(f));  // the second line is still being written
    write("2 -\n3 CAN0: 0x3 -");
    ASSERT_EQ(nextFrame(*reader, f), Got::Frame);
    EXPECT_EQ(f.id, 2u);
    ::close(writer);
    ASSERT_EQ(nextFrame(*reader, f), Got::Frame);  // the last line needs no end
    EXPECT_EQ(f.id, 3u);
    // With its only writer closed the FIFO reads as ended, so after the unterminated last line the
    // source ends like a finished file.
    EXPECT_EQ(nextFrame(*reader, f), Got::End);
}

TEST(LogReader, AReadThatFailsEndsTheFileWithTheSystemsText) {
    // Reading a process's memory from address 0 fails with EIO.
    auto reader = LogReader::open("/proc/self/mem", true);
    CanFrame f;
    try {
        reader->getFrame(f);
        FAIL() << "no failure";
    } catch (const SourceFailure& e) {
        // The message joins the fixed prefix, the path and the system's text for the error.
        EXPECT_EQ(e.message(), "Error reading log file: /proc/self/mem: Input/output error");
    }
    EXPECT_THROW(reader->getFrame(f), DraveloError);  // closed, as at its end
}

TEST(LogReader, ANameThatIsNotUTF8OpensAndShowsReplacementsInMessages) {
    TempDir dir;
    // The name holds bytes that are not valid UTF-8; fileNameFromBytes keeps them so that the same
    // file is opened.
    const std::string path = dir.file("x_\xff\xfe.log");
    writeWholeFile(path, "5 CAN1: 0x181 - 1 2\n");
    auto reader = LogReader::open(fileNameFromBytes(path), true);
    CanFrame f;
    ASSERT_TRUE(reader->getFrame(f));
    EXPECT_EQ(f.id, 0x181u);

    const std::string missing = dir.file("y_\xff.log");
    try {
        LogReader::open(fileNameFromBytes(missing), true);
        FAIL() << "opened";
    } catch (const DraveloError& e) {
        // The expected message shows the name with the invalid byte replaced, built through
        // wxString::FromUTF8, so the failing open is still reported with a readable name.
        EXPECT_EQ(e.message(),
                  "Unable to open log file: " + wxString::FromUTF8(dir.file("y_\xef\xbf\xbd.log")));
    }
}

}  // namespace
