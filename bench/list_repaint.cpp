// The message list's repaint into its back buffer with 2,000,000 stored
// frames: a full page, a one-row scroll while following new frames, and a
// page scroll. Prints microseconds per repaint and the rows each drew.
// Needs a display (run under xvfb-run); nothing is copied to the screen.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "capture/MessageStore.h"
#include "decoding/Parser.h"
#include "views/MessageList.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

CanFrame frameAt(int i) {
    CanFrame f;
    f.id = 0x100 + (i % 97);
    f.timestamp = static_cast<uint32_t>(i) * 250u;
    f.setType(FRAME_DATA);
    f.setLength(8);
    for (int b = 0; b < 8; ++b) f.data[b] = static_cast<uint8_t>(i >> b);
    return f;
}

void settle(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
}

// Runs prepare then one buffer update, n times; prints the mean time of the
// updates alone.
void measure(const char* name, MsgListData* data, int n, const std::function<void(int)>& prepare) {
    double total = 0;
    int rows = 0;
    for (int i = 0; i < n; ++i) {
        prepare(i);
        const auto start = std::chrono::steady_clock::now();
        rows = data->updateBuffer();
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%-28s %9.1f us per repaint, %3d rows drawn\n", name, total / n, rows);
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set? run under xvfb-run)\n");
        return 1;
    }
    const int stored = 2000000;
    {
        MessageStore store(stored);
        Parser parser;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
        auto* list = new MessageList(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, &store,
                                     [&parser] { return &parser; });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        MsgListData* data = list->data();
        settle([data] { return data->rowsPerPage() > 0; });

        const auto fillStart = std::chrono::steady_clock::now();
        for (int i = 0; i < stored; ++i) store.add(frameAt(i));
        std::printf("stored %d frames in %.0f ms; %d rows per page\n", store.getRange(nullptr, nullptr),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fillStart).count(),
                    data->rowsPerPage());

        const int pages = data->rowsPerPage();
        int next = stored;
        measure("full page", data, 300, [data](int) { data->invalidate(true); });
        data->updateBuffer();
        measure("one-row scroll (following)", data, 2000, [&](int) { store.add(frameAt(next++)); });
        data->scrollRows(stored / 2, true);
        data->updateBuffer();
        measure("page scroll", data, 300,
                [data, pages](int i) { data->scrollRows(i % 2 ? pages : -pages, false); });
        delete frame;  // before the store: the row panel is its listener
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
