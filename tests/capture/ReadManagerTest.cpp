#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "capture/DraveloError.h"
#include "capture/FilterSource.h"
#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "capture/SourceFailure.h"
#include "capture/Utils.h"
#include "tests/capture/MessageStoreTestAccess.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/TempDir.h"

namespace {

class ReadManagerTest : public testing::Test {
protected:
    ReadManagerTest() : store(100000) {
        manager.setStore(&store);
        manager.setEvents(&events);
    }
    MessageStore store;
    RecordingEvents events;
    ReadManager manager;  // destroyed first: its readers stop before the store goes
};

TEST_F(ReadManagerTest, AFileIsStoredInOrderThenItsReaderIsReapedAndStopFollows) {
    std::atomic<int> destroyed{0};
    manager.addProducer(std::make_unique<ScriptedProducer>(0, 5000, &destroyed));
    ASSERT_TRUE(events.waitForFileEnded(1));
    EXPECT_EQ(store.lastIndex(), 4999);
    for (int32_t i = 0; i < 5000; i += 999) {
        CanFrame f;
        ASSERT_TRUE(store.get(i, f));
        EXPECT_EQ(f.timestamp, static_cast<uint32_t>(i));
    }
    EXPECT_EQ(events.fileEnded(), 1);
    EXPECT_EQ(manager.readerCount(), 1);  // finished, not yet reaped
    EXPECT_EQ(events.stops(), 0);

    manager.reapFinished();
    EXPECT_EQ(manager.readerCount(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(events.stops(), 1);
    EXPECT_EQ(events.fileEnded(), 1);  // reported once, however long it idled
}

TEST_F(ReadManagerTest, ReapingRemovesOnlyFinishedReaders) {
    std::atomic<int> destroyed{0};
    manager.addProducer(std::make_unique<IdleProducer>(&destroyed));
    manager.addProducer(std::make_unique<ScriptedProducer>(0, 10, &destroyed));
    ASSERT_TRUE(events.waitForFileEnded(1));
    manager.reapFinished();
    EXPECT_EQ(manager.readerCount(), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(events.stops(), 0);
    manager.stopAll();
    EXPECT_EQ(manager.readerCount(), 0);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ReadManagerTest, ANinthSourceIsRefusedAndDeleted) {
    std::atomic<int> destroyed{0};
    for (int i = 0; i < ReadManager::kMaxReaders; ++i)
        manager.addProducer(std::make_unique<IdleProducer>(&destroyed));
    try {
        manager.addProducer(std::make_unique<IdleProducer>(&destroyed));
        FAIL();
    } catch (const DraveloError& e) {
        EXPECT_EQ(e.code, 13);
        EXPECT_EQ(e.message(), "Too many message readers alreay open");
    }
    EXPECT_EQ(destroyed, 1);

    TempDir dir;
    writeWholeFile(dir.file("a.log"), "1 CAN0: 0x1 -\n");
    int hookCalls = 0;  // the file opened, but no reader runs for it
    EXPECT_FALSE(manager.openLogFile(dir.file("a.log"), [&] { ++hookCalls; }));
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(events.errors(), std::vector<std::string>{
                                   "Error opening log file: Too many message readers alreay open"});
    EXPECT_EQ(manager.readerCount(), 8);
    manager.stopAll();
    EXPECT_EQ(destroyed, 9);
}

TEST_F(ReadManagerTest, AFileThatCannotBeOpenedIsReportedWithItsPrefix) {
    TempDir dir;
    EXPECT_FALSE(manager.openLogFile(dir.file("none.log")));
    EXPECT_EQ(events.errors(),
              std::vector<std::string>{"Error opening log file: Unable to open log file: " +
                                       dir.file("none.log")});
    EXPECT_EQ(manager.readerCount(), 0);
}

// The hook is where a caller drops an earlier capture: once a source is
// there and before its reader stores a frame, and never for a source that
// does not open or finds no slot.
TEST_F(ReadManagerTest, TheOpenedHookRunsOnceTheSourceIsMadeAndBeforeItsFirstFrame) {
    for (int i = 0; i < 3; ++i) store.add(CanFrame());  // an earlier capture
    bool made = false;
    int calls = 0;
    bool madeBeforeHook = false;
    int32_t storedAtHook = -1;
    const ReadManager::OpenedHook clearEarlier = [&] {
        ++calls;
        madeBeforeHook = made;
        // Time for a reader that already ran to show in the store.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        storedAtHook = store.getRange(nullptr, nullptr);
        store.clear();
    };

    TempDir dir;
    EXPECT_FALSE(manager.openLogFile(dir.file("none.log"), clearEarlier));
    EXPECT_FALSE(manager.openSource(
        "Error opening CAN port: ",
        []() -> std::unique_ptr<FrameProducer> { throw DraveloError(5, "Unable to open CAN device"); },
        clearEarlier));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(store.getRange(nullptr, nullptr), 3);

    ASSERT_TRUE(manager.openSource(
        "Error opening log file: ",
        [&] {
            made = true;
            return std::make_unique<ScriptedProducer>(100, 5000);
        },
        clearEarlier));
    ASSERT_TRUE(events.waitForFileEnded(1));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(madeBeforeHook);
    EXPECT_EQ(storedAtHook, 3);  // nothing of the new source yet
    // Every frame of the new source, and only those: none was cleared away.
    int32_t first = -1;
    EXPECT_EQ(store.getRange(&first, nullptr), 5000);
    CanFrame f;
    ASSERT_TRUE(store.get(first, f));
    EXPECT_EQ(f.id, 100u);
    EXPECT_EQ(events.errors().size(), 2u);
}

// A reader whose thread cannot be made, with the error that the system gives.
class FailingReader : public Reader {
public:
    FailingReader(std::unique_ptr<FrameProducer> p, int error)
        : Reader(std::move(p), nullptr, nullptr, nullptr), error_(error) {}

protected:
    void launch() override { throw std::system_error(error_, std::generic_category()); }

private:
    int error_;
};

class FailingManager : public ReadManager {
public:
    int error = EAGAIN;

protected:
    std::unique_ptr<Reader> makeReader(std::unique_ptr<FrameProducer> p) override {
        return std::make_unique<FailingReader>(std::move(p), error);
    }
};

TEST(ReadManagerThreads, ASourceWhoseThreadCannotStartIsDeleted) {
    const struct {
        int error;
        int code;
        const char* text;
    } cases[] = {
        {EAGAIN, 14, "Unable to create reader thread due to lack of resources"},
        {EINVAL, 11, "Unknown error code (22) when trying to create reader thread"},
    };
    MessageStore store(16);
    for (const auto& c : cases) {
        FailingManager manager;
        manager.setStore(&store);
        manager.error = c.error;
        std::atomic<int> destroyed{0};
        try {
            manager.addProducer(std::make_unique<IdleProducer>(&destroyed));
            FAIL();
        } catch (const DraveloError& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.message(), c.text);
        }
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(manager.readerCount(), 0);
    }
}

// The frames that an earlier capture stored go only with a reader that runs.
TEST(ReadManagerThreads, AThreadThatCannotStartLeavesTheStoredFrames) {
    MessageStore store(16);
    for (uint32_t i = 0; i < 3; ++i) store.add(CanFrame());
    FailingManager manager;
    RecordingEvents events;
    manager.setStore(&store);
    manager.setEvents(&events);
    int hookCalls = 0;
    EXPECT_FALSE(manager.openSource(
        "Error opening log file: ", [] { return std::make_unique<IdleProducer>(); },
        [&] {
            ++hookCalls;
            store.clear();
        }));
    EXPECT_EQ(events.errors(), std::vector<std::string>{
                                   "Error opening log file: Unable to create reader thread due to "
                                   "lack of resources"});
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(store.getRange(nullptr, nullptr), 3);
}

struct EvenIdsOnly : FrameFilter {
    bool match(const CanFrame& f) const override { return f.id % 2 == 0; }
};
struct FixedFilterSource : FilterSource {
    std::shared_ptr<const FrameFilter> filter = std::make_shared<EvenIdsOnly>();
    std::shared_ptr<const FrameFilter> activeFilter() const override { return filter; }
};

TEST_F(ReadManagerTest, FramesTheFilterRejectsAreNotStored) {
    FixedFilterSource filters;
    manager.setFilterSource(&filters);
    manager.addProducer(std::make_unique<ScriptedProducer>(0, 100));
    ASSERT_TRUE(events.waitForFileEnded(1));
    EXPECT_EQ(store.lastIndex(), 49);
    CanFrame f;
    ASSERT_TRUE(store.get(49, f));
    EXPECT_EQ(f.id, 98u);
    manager.stopAll();
}

// Fails every other call, and now and then several times in a row.
class FlakyProducer : public ScriptedProducer {
public:
    FlakyProducer() : ScriptedProducer(0, 200) {}
    bool getFrame(CanFrame& frame) override {
        if (++calls_ % 2 == 0 || calls_ % 41 == 0) throw DraveloError(8, "time-out");
        return ScriptedProducer::getFrame(frame);
    }

private:
    int calls_ = 0;
};

TEST_F(ReadManagerTest, ASourceErrorLosesNoFrame) {
    manager.addProducer(std::make_unique<FlakyProducer>());
    ASSERT_TRUE(events.waitForFileEnded(1));
    EXPECT_EQ(store.lastIndex(), 199);
}

// Fifty frames, then a failure that ends the source for good.
class FailingProducer : public ScriptedProducer {
public:
    explicit FailingProducer(std::function<void()> fail)
        : ScriptedProducer(0, 1000), fail_(std::move(fail)) {}
    bool getFrame(CanFrame& frame) override {
        if (given_ == 50) fail_();
        ++given_;
        return ScriptedProducer::getFrame(frame);
    }
    wxString failureText(const wxString& reason) const override {
        return "Error reading test source: " + reason;
    }

private:
    std::function<void()> fail_;
    int given_ = 0;
};

struct NotAStdException {};

// A source that says it failed, and exceptions that leave it in a state the
// reader cannot know: each is reported once in the source's words, and the
// reader ends as a finished file does.
TEST(ReadManagerFailures, ASourceThatFailsIsReportedOnceAndEndsAsAFinishedFileDoes) {
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* reported;
    } cases[] = {
        {"source failure",
         [] { throw SourceFailure("Error reading log file: f.log: Input/output error"); },
         "Error reading log file: f.log: Input/output error"},
        {"std::bad_alloc", [] { throw std::bad_alloc(); },
         "Error reading test source: std::bad_alloc"},
        {"not a std::exception", [] { throw NotAStdException(); },
         "Error reading test source: unknown error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageStore store(100000);
        RecordingEvents events;
        ReadManager manager;
        manager.setStore(&store);
        manager.setEvents(&events);
        manager.addProducer(std::make_unique<IdleProducer>());  // goes on meanwhile
        manager.addProducer(std::make_unique<FailingProducer>(c.fail));
        ASSERT_TRUE(events.waitForFileEnded(1));
        EXPECT_EQ(store.lastIndex(), 49);  // what came before stays
        EXPECT_EQ(events.errors(), std::vector<std::string>{c.reported});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        expectOneReaderEndedAndTheOtherRunning(manager, events);
    }
}

TEST_F(ReadManagerTest, StopAllEndsRunningReadersAndNothingIsAddedAfterIt) {
    std::atomic<int> destroyed{0};
    class Endless : public FrameProducer {
        uint32_t n = 0;
        std::atomic<int>* d;

    public:
        explicit Endless(std::atomic<int>* d) : d(d) {}
        ~Endless() override { ++*d; }
        bool getFrame(CanFrame& f) override {
            f.timestamp = n++;
            return true;
        }
    };
    for (int i = 0; i < 4; ++i) manager.addProducer(std::make_unique<Endless>(&destroyed));
    while (store.lastIndex() < 1000) std::this_thread::yield();
    manager.stopAll();
    EXPECT_EQ(destroyed, 4);
    const int32_t last = store.lastIndex();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(store.lastIndex(), last);
    EXPECT_EQ(manager.readerCount(), 0);
}

// A log of n data frames whose identifiers are base + 0 to n - 1.
void writeNumberedLog(const std::string& path, int n, int base) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += wxString::Format("%d CAN0: 0x%x -\n", i, base + i).ToStdString();
    writeWholeFile(path, text);
}

// When the store can number no more frames, the whole capture ends: of all
// the readers, the one that met it first reports it, once, in its source's
// words, and asks for the stop that ends the readers without traffic; every
// reader that is refused ends as a finished file does. A clear starts the
// numbering again, and a capture that reaches the end again is reported again.
TEST_F(ReadManagerTest, AtTheLastIndexTheCaptureIsReportedOnceAndAStopFollows) {
    TempDir dir;
    const char* const names[] = {"a.log", "b.log", "c.log"};
    std::vector<std::string> reports;
    for (int i = 0; i < 3; ++i) {
        writeNumberedLog(dir.file(names[i]), 100, 0x100 * (i + 1));
        reports.push_back(
            "Error reading log file: " + dir.file(names[i]) +
            ": No more messages can be numbered until the displayed messages are cleared");
    }
    auto expectOneOfTheReports = [&](size_t count) {
        const std::vector<std::string> errors = events.errors();
        ASSERT_EQ(errors.size(), count);
        EXPECT_NE(std::find(reports.begin(), reports.end(), errors.back()), reports.end())
            << errors.back();
    };

    MessageStoreTestAccess::leaveIndexes(store, 29);
    for (int i = 0; i < 2; ++i) manager.addProducer(std::make_unique<IdleProducer>());
    for (const char* name : names) ASSERT_TRUE(manager.openLogFile(dir.file(name)));
    ASSERT_TRUE(events.waitForFileEnded(3));  // each file holds more than is left
    expectOneOfTheReports(1);
    EXPECT_EQ(events.stops(), 1);
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_EQ(store.getRange(&first, &last), 29);
    EXPECT_EQ(last, MessageStore::kMaxIndex);
    EXPECT_EQ(first, MessageStore::kMaxIndex - 28);
    manager.reapFinished();
    EXPECT_EQ(manager.readerCount(), 2);  // left to the stop
    EXPECT_EQ(events.stops(), 1);
    manager.stopAll();

    store.clear();
    ASSERT_TRUE(manager.openLogFile(dir.file("a.log")));
    ASSERT_TRUE(events.waitForFileEnded(4));
    EXPECT_EQ(store.getRange(&first, &last), 100);  // the whole file, from 0
    EXPECT_EQ(first, 0);
    EXPECT_EQ(events.errors().size(), 1u);
    manager.stopAll();

    store.clear();
    MessageStoreTestAccess::leaveIndexes(store, 5);
    ASSERT_TRUE(manager.openLogFile(dir.file("b.log")));
    ASSERT_TRUE(events.waitForFileEnded(5));
    expectOneOfTheReports(2);
    EXPECT_EQ(events.errors().back(), reports[1]);
    EXPECT_EQ(events.stops(), 2);
    EXPECT_EQ(store.getRange(&first, &last), 5);
    CanFrame f;
    ASSERT_TRUE(store.get(MessageStore::kMaxIndex, f));
    EXPECT_EQ(f.id, 0x204u);  // the frames up to the last index, in order
}

TEST(ReadManagerTime, StartTimeIsTheLow32BitsOfTheClock) {
    ReadManager manager;
    const uint32_t before = static_cast<uint32_t>(nowMicroseconds());
    manager.resetStartTime();
    const uint32_t after = static_cast<uint32_t>(nowMicroseconds());
    EXPECT_LE(manager.startTime() - before, after - before);
}

}  // namespace
