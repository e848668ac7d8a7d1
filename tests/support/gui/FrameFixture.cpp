/*
 * Builds a main window over a core and capture-event poster of its own, swaps the window's file,
 * message and error-print hooks for recording ones, shows it and pumps events. close and the
 * destructor wait for its destroy event. command delivers a menu event directly, while choose and
 * menuShownChecked go through GTK's own functions. The free helpers write a log file or fill and
 * check the store and list.
 */
#include "tests/support/gui/FrameFixture.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/gui/GuiPump.h"
#include "tests/support/gui/NativeToolkit.h"
#include "views/MessageList.h"
#include "views/MsgListData.h"

void FramePoster::reportError(const wxString& text) {
    std::lock_guard<std::mutex> locker(lock_);
    // Done under the lock, as errors may be reported from another thread while the test reads
    // them.
    errors_.push_back(text.ToStdString());
}

std::vector<std::string> FramePoster::errors() {
    std::lock_guard<std::mutex> locker(lock_);
    return errors_;
}

void FramePoster::post(int id) {
    // The event is queued rather than processed, so the window handles it on a later turn of its
    // loop; nothing is posted once the destructor clears target.
    if (target) wxQueueEvent(target, new wxCommandEvent(wxEVT_MENU, id));
}

FrameFixture::FrameFixture(int mode, int32_t capacity,
                           const std::function<void(FrameFixture&)>& beforeShow) {
    core.createStore(std::make_unique<MessageStore>(capacity));
    core.connectCapture(&events, nullptr);
    core.setDecoder(mode);
    MainFrame::Services services;
    services.core = &core;
    services.events = &events;
    frame = new MainFrame(services, nullptr, ID_MAIN_FRAME, "Dravelo Main Window", wxDefaultPosition,
                          wxSize(800, 600), wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN);
    frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        // Only the frame's own destroy event sets frameGone; Skip lets the event go on to other
        // handlers.
        if (event.GetEventObject() == frame) frameGone = true;
        event.Skip();
    });
    // Kept before the replacement so that a test can still call the window's real dialog.
    windowChooseFile = frame->chooseFile;
    frame->chooseFile = [this](bool) {
        ++filesAsked;
        return nextPath;
    };
    frame->showMessage = [this](const wxString& text, const wxString& caption, wxWindow* parent) {
        messages.push_back({text.ToStdString(), caption.ToStdString(), parent != nullptr});
    };
    frame->printError = [this](const wxString& text) { printed.push_back(text.ToStdString()); };
    events.target = frame;
    if (beforeShow) beforeShow(*this);
    frame->Show();
    pumpEvents(50);
}

FrameFixture::~FrameFixture() {
    if (!frameGone) close();
    // Cleared so that events from a capture still running are no longer queued to the deleted
    // window.
    events.target = nullptr;
}

void FrameFixture::close() {
    frame->Close(true);
    pumpUntil([this] { return frameGone; });
}

void FrameFixture::command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

void FrameFixture::choose(int id) {
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    const auto activate = gtkFunction<void (*)(void*)>("gtk_menu_item_activate");
    if (!item || !activate) {
        ADD_FAILURE() << "no menu item " << id << " to choose";
        return;
    }
    // GetMenuItem gives the native item, which GTK activates as a click would.
    activate(item->GetMenuItem());
}

bool FrameFixture::menuShownChecked(int id) {
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    const auto active = gtkFunction<int (*)(void*)>("gtk_check_menu_item_get_active");
    if (!item || !active) {
        ADD_FAILURE() << "no check item " << id;
        return false;
    }
    return active(item->GetMenuItem()) != 0;
}

bool FrameFixture::toolEnabled(int id) { return frame->GetToolBar()->GetToolEnabled(id); }
bool FrameFixture::menuEnabled(int id) { return frame->GetMenuBar()->IsEnabled(id); }
bool FrameFixture::menuChecked(int id) { return frame->GetMenuBar()->IsChecked(id); }

bool FrameFixture::waitUntilIdle() {
    return pumpUntil([this] { return toolEnabled(ID_PLAY) && !frame->hasLogWriter(); }, 60000);
}

void writeLogFile(const std::string& path, int n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "%9u CAN%d: 0x%08x - 0x%02x 0x%02x \r\n", static_cast<unsigned>(i * 100), i % 2,
                     static_cast<unsigned>(0x100 + i % 50), i & 0xFF, (i >> 8) & 0xFF);
    std::fclose(f);
}

namespace {
uint32_t earlierId(int i) { return 0xE00 + static_cast<uint32_t>(i); }
}  // namespace

void storeEarlierCapture(FrameFixture& fx, int n) {
    for (int i = 0; i < n; ++i) {
        CanFrame frame;
        frame.id = earlierId(i);
        frame.timestamp = 1000u * static_cast<uint32_t>(i);
        fx.core.store()->add(frame);
    }
    MsgListData* data = fx.frame->messageList()->data();
    // A scroll range of n shows that the list has taken in every frame, and only then is the last
    // row selected.
    ASSERT_TRUE(pumpUntil([&] { return data->GetScrollRange(wxVERTICAL) == n; }));
    data->selectRow(n - 1);
    ASSERT_EQ(data->selected(), n - 1);
}

void expectEarlierCaptureKept(FrameFixture& fx, int n) {
    pumpEvents(300);  // longer than the list's timer, so a change would show
    EXPECT_EQ(fx.core.store()->getRange(nullptr, nullptr), n);
    MsgListData* data = fx.frame->messageList()->data();
    EXPECT_EQ(data->GetScrollRange(wxVERTICAL), n);
    EXPECT_EQ(data->selected(), n - 1);
    for (int i = 0; i < n; ++i) {
        const MsgListData::RowTexts row = data->rowTexts(i, false);
        ASSERT_TRUE(row.valid) << i;
        // Column 2 holds the identifier, so each row must still show the frame stored there.
        EXPECT_EQ(row.column[2], wxString::Format("0x%08x", earlierId(i))) << i;
    }
}
