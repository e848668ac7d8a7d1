// End to end: the filter set in the dialog decides which frames of a log
// file reach the store while the file is being read. The file is a pipe fed
// in phases; between phases the dialog's Delete and Apply change the filter
// while the reader thread is blocked on the pipe, waiting for more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "filters/dialogs/FiltElemList.h"
#include "filters/dialogs/Filter.h"
#include "filters/dialogs/FilterElement.h"
#include "filters/dialogs/MessageHook.h"
#include "tests/support/CaptureDoubles.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/DialogDriver.h"

namespace {

// Add through the element dialog with this value and the default mask.
void addElement(Filter* dialog, const char* value) {
    whenModal([] { return modalDialog<FilterElement>(); },
              [value](wxWindow* e) {
                  static_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_ELEMENT_VALUE, e))
                      ->SetValue(value);
                  clickButton(e, wxID_OK);
              });
    clickButton(dialog, ID_FILTER_ADD);
}

void apply(Filter* dialog, const char* expression) {
    dialog->expressionText->SetValue(expression);
    clickButton(dialog, wxID_APPLY);
}

class FilterCapture : public testing::Test {
protected:
    FilterCapture() : store(100000), fifo(dir.file("capture.log")) {
        dialog = new Filter(nullptr, ID_FILTER_DIALOG, "Message Filter", wxDefaultPosition,
                            wxSize(400, 300));
        manager.setStore(&store);
        manager.setEvents(&events);
        manager.setFilterSource(dialog);
        previousHook = setMessageHook([this](const wxString& t, const wxString&, long, wxWindow*) {
            messages.push_back(t.utf8_string());
            return wxOK;
        });
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Held open for writing, so that the reader's open does not wait and
        // the reader sees the end of the file only when this is closed.
        writer = ::open(fifo.c_str(), O_RDWR);
        EXPECT_GE(writer, 0);
    }
    ~FilterCapture() override {
        endOfFile();
        manager.stopAll();  // readers go before the dialog they ask
        delete dialog;
        setMessageHook(previousHook);
    }

    void endOfFile() {
        if (writer >= 0) ::close(writer);
        writer = -1;
    }

    // Feeds one phase of lines: identifiers 0x100..0x103 in turn, then a last
    // frame that the phase's filter passes, so that once it is stored every
    // line of the phase has been through that filter.
    void feedPhase(uint32_t lastId) {
        std::string text;
        for (int i = 0; i < 400; ++i) {
            const uint32_t id = 0x100 + next % 4;
            text += std::to_string(next) + " CAN0: 0x" + hex(id) + " -\n";
            written.push_back({next++, id});
        }
        text += std::to_string(next) + " CAN0: 0x" + hex(lastId) + " -\n";
        written.push_back({next, lastId});
        const uint32_t marker = next++;
        ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Waits for the reader (a minute at most, against a hang).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            CanFrame last;
            const int32_t index = store.lastIndex();
            if (index >= 0 && store.get(index, last) && last.timestamp == marker) break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the reader never got there";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static std::string hex(uint32_t v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%x", v);
        return buf;
    }

    struct Line {
        uint32_t timestamp, id;
    };

    TempDir dir;
    MessageStore store;
    RecordingEvents events;
    ReadManager manager;
    std::string fifo;
    int writer = -1;
    Filter* dialog = nullptr;
    MessageHook previousHook;
    std::vector<std::string> messages;
    std::vector<Line> written;
    uint32_t next = 0;
};

TEST_F(FilterCapture, TheDialogsFilterDropsFramesAsTheFileIsRead) {
    for (const char* value : {"0x100", "0x101", "0x102"}) addElement(dialog, value);
    ASSERT_EQ(dialog->elementCount, 3);
    apply(dialog, "A|B");
    ASSERT_TRUE(manager.openLogFile(fifo));

    // Each phase's filter, as the user sees it after that phase's change.
    const std::vector<std::function<bool(uint32_t)>> phases = {
        [](uint32_t id) { return id == 0x100 || id == 0x101; },  // A|B over 100, 101, 102
        [](uint32_t id) { return id == 0x101 || id == 0x102; },  // A deleted: A|B is 101|102
        [](uint32_t) { return true; },                           // "C" fails: no filter
        [](uint32_t id) { return id != 0x101; },                 // "!a"
    };
    feedPhase(0x100);

    dialog->elementList->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    clickButton(dialog, ID_FILTER_DELETE);
    feedPhase(0x101);

    apply(dialog, "C");
    EXPECT_EQ(messages, std::vector<std::string>{"Undefined filter element (C) in string"});
    feedPhase(0x101);

    apply(dialog, "!a");
    feedPhase(0x103);
    endOfFile();
    ASSERT_TRUE(events.waitForFileEnded(1));

    std::vector<uint32_t> expected;
    for (size_t i = 0; i < written.size(); ++i)
        if (phases[i / 401](written[i].id)) expected.push_back(written[i].timestamp);
    std::vector<uint32_t> stored;
    int32_t first = 0, last = -1;
    store.getRange(&first, &last);
    for (int32_t i = first; i <= last; ++i) {
        CanFrame f;
        ASSERT_TRUE(store.get(i, f));
        stored.push_back(f.timestamp);
    }
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stored.size(), 201u + 201u + 401u + 301u);
}

}  // namespace
