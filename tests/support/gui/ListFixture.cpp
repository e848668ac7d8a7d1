/*
 * Builds a frame with a message list above a detail view, both reading one store and both asking
 * the fixture for its counting parser. The constructor waits until the list's row panel has a row
 * height and a buffer, so tests start on a laid-out list. sizeForRows resizes the frame until the
 * panel holds a given number of rows, and addFrames feeds the store data frames whose timestamps
 * continue from nextTime across calls.
 */
#include "tests/support/gui/ListFixture.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>

#include "tests/support/gui/GuiPump.h"

ListFixture::ListFixture(int32_t capacity) : store(std::make_unique<MessageStore>(capacity)) {
    frame = new wxFrame(nullptr, wxID_ANY, "list test", wxDefaultPosition, wxSize(700, 400));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The source hands out the fixture's own parser on each call, so the views see whatever a test
    // sets on it after construction.
    ParserSource source = [this] { return static_cast<Parser*>(&parser); };
    list = new MessageList(frame, 10002, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN, store.get(), source);
    detail = new MsgDetail(frame, 10003, wxDefaultPosition, wxSize(-1, 100), wxBORDER_SUNKEN, store.get(), source);
    sizer->Add(list, 1, wxEXPAND);
    sizer->Add(detail, 0, wxEXPAND);
    frame->SetSizer(sizer);
    list->setDetailView(detail);
    data = list->data();
    frame->Show();
    if (!pumpUntil([this] { return data->rowHeight() > 0 && data->buffer(); }, 20000))
        ADD_FAILURE() << "the row panel was never laid out";
}

ListFixture::~ListFixture() {
    // Gone for good before the store is: the row panel is its listener.
    delete frame;
}

void ListFixture::sizeForRows(int rows) {
    const wxSize now = data->GetClientSize();
    // Half a row is added on top of the whole rows: with a row height of 20 and 5 rows, want is 5
    // * 20 + 10 = 110 pixels.
    const int want = rows * data->rowHeight() + data->rowHeight() / 2;
    // Only the height changes, by the gap between the wanted and current client height, so the
    // frame's decorations keep their share.
    frame->SetSize(frame->GetSize() + wxSize(0, want - now.GetHeight()));
    frame->Layout();
    if (!pumpUntil([this, rows] { return data->rowsPerPage() == rows; }, 20000))
        ADD_FAILURE() << "the row panel never held " << rows << " rows; it holds " << data->rowsPerPage();
}

CanFrame ListFixture::dataFrame(uint32_t id, uint32_t timestamp, std::initializer_list<uint8_t> bytes) {
    CanFrame f;
    f.id = id;
    f.timestamp = timestamp;
    f.setType(FRAME_DATA);
    f.setLength(static_cast<uint32_t>(bytes.size()));
    int i = 0;
    for (uint8_t b : bytes) f.data[i++] = b;
    return f;
}

void ListFixture::addFrames(int n, uint32_t id, uint32_t timeStep) {
    for (int i = 0; i < n; ++i) {
        // The first payload byte is the frame's index within this call, so it restarts at 0 on
        // every call and wraps past 255.
        store->add(dataFrame(id, nextTime, {static_cast<uint8_t>(i), 0x55}));
        nextTime += timeStep;
    }
}
