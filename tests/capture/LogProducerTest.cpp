/*
 * Checks a LogProducer that writes the frames of a MessageStore to a file, one formatted line per
 * frame. A one-shot writer saves what the store holds, and a following writer also writes frames
 * added later until stop. Failures show up in one of two ways: a file that cannot be opened throws
 * DraveloError code 12 from the constructor, and a write that fails is passed to
 * CaptureEvents::reportError. Each test waits for the writer to finish before it reads the file or
 * the events.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureEvents.h"
#include "capture/DraveloError.h"
#include "capture/FileNames.h"
#include "capture/LogProducer.h"
#include "capture/MessageStore.h"
#include "tests/support/TempDir.h"

namespace {

// Records only the writer's stop and the error reports and ignores the other events; writerStopped
// is atomic because the writer thread raises it.
struct CountingEvents : CaptureEvents {
    std::atomic<int> writerStopped{0};
    std::vector<std::string> errors;  // touched by the writer thread only before it stops
    void readerFileEnded() override {}
    void stopRequested() override {}
    void logWriterStopped() override { ++writerStopped; }
    void reportError(const wxString& text) override { errors.push_back(text.ToStdString()); }
};

// A length of 99 means the number of bytes given. A length passed in may be larger than the bytes,
// as 12 with 8 bytes, and at most the first 8 bytes are copied.
CanFrame frame(uint32_t type, uint32_t timestamp, uint8_t port, uint32_t id,
               std::vector<uint8_t> bytes, uint32_t length = 99) {
    CanFrame f;
    f.setType(type);
    f.setLength(length == 99 ? static_cast<uint32_t>(bytes.size()) : length);
    f.timestamp = timestamp;
    f.port = port;
    f.id = id;
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) f.data[i] = bytes[i];
    return f;
}

// The timestamp is right-aligned to 9 characters and not cut when wider. The id takes 8 hex
// digits, and each data byte is followed by a space. RTR lines carry no data and ERROR lines no
// id. Types 3 and 15 write nothing, and every line ends in CRLF.
TEST(LogProducer, WritesEachStoredFrameAsItsLogLine) {
    const struct {
        CanFrame frame;
        const char* line;
    } cases[] = {
        {frame(0, 1234, 1, 0x181, {1, 2}), "     1234 CAN1: 0x00000181 - 0x01 0x02 \r\n"},
        {frame(0, 0, 0, 0, {}), "        0 CAN0: 0x00000000 - \r\n"},
        {frame(0, 999999999, 12, 0x2000abcd, {0xff, 0xfe, 0xa0, 0x0b, 0, 1, 2, 3}),
         "999999999 CAN12: 0x2000abcd - 0xff 0xfe 0xa0 0x0b 0x00 0x01 0x02 0x03 \r\n"},
        {frame(0, 1000000000, 0, 0x1, {}), "1000000000 CAN0: 0x00000001 - \r\n"},
        {frame(1, 5, 2, 0x7ff, {1, 2, 3}), "        5 RTR2: 0x000007ff\r\n"},
        {frame(2, 4294967295u, 255, 0x55, {9}), "4294967295 ERROR255:\r\n"},
        {frame(3, 1, 0, 1, {}), ""},
        {frame(15, 1, 0, 1, {}), ""},
        // A length field beyond 8 writes the 8 bytes that there are.
        {frame(0, 7, 0, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}, 12),
         "        7 CAN0: 0x00000002 - 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 \r\n"},
    };
    MessageStore store(64);
    std::string expected;
    for (const auto& c : cases) {
        store.add(c.frame);
        expected += c.line;
    }
    TempDir dir;
    CountingEvents events;
    LogProducer writer(store, &events, dir.file("out.log"), false);
    writer.wait();
    EXPECT_EQ(readWholeFile(dir.file("out.log")), expected);
    EXPECT_EQ(events.writerStopped, 1);
    EXPECT_TRUE(events.errors.empty());
}

TEST(LogProducer, FollowsNewFramesUntilStoppedAndThenRefusesWrites) {
    MessageStore store(64);
    store.add(frame(0, 1, 0, 1, {}));
    TempDir dir;
    CountingEvents events;
    LogProducer writer(store, &events, dir.file("out.log"), true);
    store.add(frame(0, 2, 0, 2, {}));
    writer.stop();
    store.add(frame(0, 3, 0, 3, {}));  // may or may not make the last pass
    writer.wait();
    const std::string text = readWholeFile(dir.file("out.log"));
    // Each line is 31 characters, 9 + 6 + 11 + 3 + 2, so 62 covers the first two. Frame 3 may
    // follow them, so the rest is not compared.
    EXPECT_EQ(text.substr(0, 62),
              "        1 CAN0: 0x00000001 - \r\n        2 CAN0: 0x00000002 - \r\n");
    EXPECT_EQ(events.writerStopped, 1);
    // After wait the file is closed, so a further write must throw code 17.
    try {
        writer.write(frame(0, 4, 0, 4, {}));
        FAIL() << "the file is closed";
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.code, 17);
        EXPECT_EQ(e.message(), "Attempt to write to a closed log file");
    }
}

TEST(LogProducer, AFileThatCannotBeCreatedIsError12) {
    MessageStore store(4);
    TempDir dir;
    const std::string name = dir.file("no/such/dir.log");
    try {
        LogProducer writer(store, nullptr, name, false);
        FAIL();
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.code, 12);
        EXPECT_EQ(e.message(), "Unable to open log file: " + name);
    }
}

TEST(LogProducer, AFailedWriteIsReported) {
    MessageStore store(4);
    store.add(frame(0, 1, 0, 1, {}));
    CountingEvents events;
    {
        // Writes to /dev/full fail with ENOSPC. The block destroys the writer before its events
        // are checked.
        LogProducer writer(store, &events, "/dev/full", false);
        writer.wait();
    }
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0], "Error writing log file: /dev/full");
    EXPECT_EQ(events.writerStopped, 1);
}

// Opens a FIFO's reading end after a few seconds unless dismissed first, so
// that a save that waits for a reader is released and the test fails instead
// of hanging.
class FifoReaderWatchdog {
public:
    // Waits up to 5 s for a dismiss. Otherwise it opens the FIFO's reading end without blocking,
    // which releases an open of the writing end that is waiting for a reader, and it records that
    // it fired.
    explicit FifoReaderWatchdog(const std::string& path)
        : thread_([this, path] {
              std::unique_lock<std::mutex> locker(lock_);
              if (dismissed_.wait_for(locker, std::chrono::seconds(5), [this] { return done_; }))
                  return;
              fired_ = true;
              fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
          }) {}
    // Dismiss first, so the thread is joined before fd_ is read and closed.
    ~FifoReaderWatchdog() {
        dismiss();
        if (fd_ >= 0) ::close(fd_);
    }
    // done_ is set under the lock so the wait predicate cannot miss it. A second call finds the
    // thread already joined and only returns fired_.
    bool dismiss() {
        {
            std::lock_guard<std::mutex> locker(lock_);
            done_ = true;
        }
        dismissed_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    std::mutex lock_;
    std::condition_variable dismissed_;
    bool done_ = false;
    bool fired_ = false;
    int fd_ = -1;
    std::thread thread_;
};

// The constructor must fail with code 12 at once, before the watchdog's 5 s expire and open a
// reader.
TEST(LogProducer, SavingToAFifoThatNoOneReadsIsRefusedWithoutWaiting) {
    MessageStore store(4);
    store.add(frame(0, 1, 0, 1, {}));
    TempDir dir;
    const std::string fifo = dir.file("pipe.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReaderWatchdog watchdog(fifo);
    try {
        LogProducer writer(store, nullptr, fifo, false);
        writer.wait();
        ADD_FAILURE() << "a FIFO with no reader was taken as the log file";
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.code, 12);
        EXPECT_EQ(e.message(), "Unable to open log file: " + fifo);
    }
    EXPECT_FALSE(watchdog.dismiss()) << "the open waited for a reader";
}

// The file must be found under the very bytes given, with one line per stored frame.
TEST(LogProducer, SavesUnderTheExactBytesOfANameThatIsNotUTF8) {
    MessageStore store(4);
    store.add(frame(0, 1, 0, 1, {}));
    store.add(frame(0, 2, 0, 2, {}));
    TempDir dir;
    const std::string bytes = dir.file("x_\xff\xfe.log");
    CountingEvents events;
    {
        LogProducer writer(store, &events, fileNameFromBytes(bytes), false);
        writer.wait();
    }
    EXPECT_TRUE(events.errors.empty());
    std::ifstream in(bytes, std::ios::binary);
    ASSERT_TRUE(in) << "no file under the name's own bytes";
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 2);
}

}  // namespace
