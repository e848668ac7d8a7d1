// The detail view: the header row, fragment rows and their positions, and
// the header highlighting of the selected fragment.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <functional>

#include "capture/MessageStore.h"
#include "decoding/ParsedMessage.h"
#include "decoding/Parser.h"
#include "tests/support/gui/GuiPump.h"
#include "tests/support/gui/ListFixture.h"
#include "views/MsgDetail.h"

namespace {

// Plain decoding, except that identifier 0x555 gets the lines given.
class ScriptedParser : public Parser {
public:
    // Frames with identifier 0x555 get their detail lines from the script and the summary
    // "scripted", but only when a detail object is passed and a script is set; every other frame
    // goes to the base parser.
    wxString parse(CanFrame& frame, ParsedMessage* detail) override {
        if (frame.id == 0x555 && detail && script) {
            script(*detail);
            return "scripted";
        }
        return Parser::parse(frame, detail);
    }
    std::function<void(ParsedMessage&)> script;
};

// Builds a 500 x 200 frame holding one detail view over a store constructed with 64, with the
// scripted parser handed to the view through a lambda that returns it; deleting the frame takes
// the view, its child, with it.
class DetailFixture {
public:
    DetailFixture() : store(64) {
        frame = new wxFrame(nullptr, wxID_ANY, "detail test", wxDefaultPosition, wxSize(500, 200));
        detail = new MsgDetail(frame, 10003, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN, &store,
                               [this] { return static_cast<Parser*>(&parser); });
        frame->Show();
        // Lets the shown frame lay out and paint before any test reads the view.
        pumpEvents(20);
    }
    ~DetailFixture() { delete frame; }

    // Adds the frame, shows the newest stored message and returns its index, so a test can ask for
    // that index again later.
    int show(const CanFrame& f) {
        store.add(f);
        detail->setMessage(store.lastIndex());
        return store.lastIndex();
    }
    // Only y is set, so a row is picked by height alone; the press goes straight to the view's
    // handler rather than through the screen.
    void click(int y) {
        wxMouseEvent ev(wxEVT_LEFT_DOWN);
        ev.m_y = y;
        ev.SetEventObject(detail);
        detail->GetEventHandler()->ProcessEvent(ev);
    }
    // The header pieces as text, highlighted ones in brackets.
    std::string header() const {
        std::string out;
        // For example, pieces "0x555: " and "0xa0 " with the second highlighted give "0x555: [0xa0
        // ]".
        for (const auto& p : detail->headerPieces())
            out += p.highlighted ? "[" + p.text.ToStdString() + "]" : p.text.ToStdString();
        return out;
    }

    MessageStore store;
    ScriptedParser parser;
    wxFrame* frame = nullptr;
    MsgDetail* detail = nullptr;
};

// Only the identifier and the remote type are set, so the header shows the remote mark in place of
// bytes.
CanFrame remoteFrame(uint32_t id) {
    CanFrame f;
    f.id = id;
    f.setType(FRAME_REMOTE);
    return f;
}

TEST(MsgDetail, HeaderShowsIdentifierAndBytesOrTheRemoteMark) {
    DetailFixture fx;
    CanFrame longFrame = ListFixture::dataFrame(0x7, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    longFrame.setLength(12);  // an out-of-range length still shows the 8 bytes held
    CanFrame negative = ListFixture::dataFrame(0x7, 0, {1});
    negative.setLength(20);  // reads as -12: no byte
    const struct {
        CanFrame frame;
        const char* header;
    } cases[] = {
        {ListFixture::dataFrame(0x123, 0, {0x01, 0xab}), "0x123: 0x01 0xab "},
        {ListFixture::dataFrame(0x2000ABCD, 0, {}), "0x0000abcd: "},
        {remoteFrame(0x701), "0x701: Remote frame"},
        {longFrame, "0x007: 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 "},
        {negative, "0x007: "},
    };
    // The cases share one view and store: each show replaces the message shown before it.
    for (const auto& c : cases) {
        fx.show(c.frame);
        EXPECT_EQ(fx.header(), c.header);
    }
}

TEST(MsgDetail, TheSelectedFragmentHighlightsWhatItDescribes) {
    DetailFixture fx;
    // The first two numbers are a first position and a count, position -1 being the identifier:
    // (1, 2) covers bytes 1 and 2, and (-1, 3) covers the identifier and bytes 0 and 1.
    fx.parser.script = [](ParsedMessage& m) {
        m.newLine(-1, "identifier", 0);
        m.newLine(1, 2, "bytes 1 and 2", 0);
        m.newLine("no byte", 0);
        m.newLine(0, 8, "all bytes", 1);
        m.newLine(-1, 3, "identifier and bytes 0 and 1", 2);
    };
    fx.show(ListFixture::dataFrame(0x555, 0, {0xa0, 0xa1, 0xa2, 0xa3}));
    const int h = fx.detail->lineHeight();
    const struct {
        int row;
        const char* header;
    } cases[] = {
        {1, "[0x555: ]0xa0 0xa1 0xa2 0xa3 "},
        {2, "0x555: 0xa0 [0xa1 ][0xa2 ]0xa3 "},
        {3, "0x555: 0xa0 0xa1 0xa2 0xa3 "},
        {4, "0x555: [0xa0 ][0xa1 ][0xa2 ][0xa3 ]"},
        {5, "[0x555: ][0xa0 ][0xa1 ]0xa2 0xa3 "},
        {0, "0x555: 0xa0 0xa1 0xa2 0xa3 "},  // the header row itself
        {9, "0x555: 0xa0 0xa1 0xa2 0xa3 "},  // below the last fragment
    };
    for (const auto& c : cases) {
        // Row 0 is the header and fragment rows start at 1, so row 2 is clicked at 2h + h/2, its
        // middle.
        fx.click(c.row * h + h / 2);
        EXPECT_EQ(fx.detail->selectedRow(), c.row);
        EXPECT_EQ(fx.header(), c.header) << c.row;
    }
    // The new message has no bytes, so only the identifier and the remote mark can be highlighted.
    fx.show(remoteFrame(0x555));
    EXPECT_EQ(fx.detail->selectedRow(), -1);  // a new message starts unselected
    fx.click(2 * h + 1);  // bytes 1-2 do not include the remote mark at byte 0
    EXPECT_EQ(fx.header(), "0x555: Remote frame");
    // Row 4 spans bytes 0 to 7, which takes in the remote mark at byte 0.
    fx.click(4 * h + 1);
    EXPECT_EQ(fx.header(), "0x555: [Remote frame]");
}

TEST(MsgDetail, ContinuationFragmentsAreIndentedOneStepFurther) {
    DetailFixture fx;
    fx.parser.script = [](ParsedMessage& m) {
        // appendFrag continues the line "A" but gets a row of its own, row 2, one indent step
        // further in; "C" starts a new line back at one step.
        m.newLine("A", 0);
        m.appendFrag("B", 1);
        m.newLine("C", 3);
    };
    fx.show(ListFixture::dataFrame(0x555, 0, {}));
    const int margin = fx.detail->margin();
    const int indent = fx.detail->indent();
    const auto rows = fx.detail->fragRows();
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        int row;
        int x;
        const char* text;
        int colour;
    } want[] = {{1, margin + indent, "A", 0}, {2, margin + 2 * indent, "B", 2}, {3, margin + indent, "C", 3}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].row, want[i].row);
        EXPECT_EQ(rows[i].x, want[i].x);
        EXPECT_EQ(rows[i].text, want[i].text);
        EXPECT_EQ(rows[i].style, want[i].colour);
    }
    // Five halves of a line height is the middle of row 2, the continuation row.
    fx.click(fx.detail->lineHeight() * 5 / 2);
    EXPECT_EQ(fx.detail->selectedRow(), 2);
}

TEST(MsgDetail, AMessageNoLongerStoredShowsNothing) {
    DetailFixture fx;
    const int index = fx.show(ListFixture::dataFrame(0x1, 0, {1}));
    EXPECT_EQ(fx.detail->msgIndex(), index);
    fx.store.clear();
    // The old index no longer finds a message after the clear, so the view drops its index to -1
    // and empties both rows and header.
    fx.detail->setMessage(index);
    EXPECT_EQ(fx.detail->msgIndex(), -1);
    EXPECT_TRUE(fx.detail->fragRows().empty());
    EXPECT_TRUE(fx.detail->headerPieces().empty());
}

TEST(MsgDetail, KeepsItsOwnCopyWhenTheStoreMovesOn) {
    DetailFixture fx;
    fx.show(ListFixture::dataFrame(0x123, 0, {0x42}));
    fx.store.clear();
    // The header still comes from the copy taken when the message was set, not from the cleared
    // store.
    EXPECT_EQ(fx.header(), "0x123: 0x42 ");
}

TEST(MsgDetail, ALongDecodingScrollsToItsLastRow) {
    DetailFixture fx;
    fx.parser.script = [](ParsedMessage& m) {
        for (int i = 0; i < 50; ++i) m.newLine(wxString::Format("line %d", i), 0);
    };
    fx.show(ListFixture::dataFrame(0x555, 0, {}));
    const int h = fx.detail->lineHeight();
    // Fifty lines plus the header row need at least 51 line heights.
    EXPECT_GE(fx.detail->GetVirtualSize().GetHeight(), 51 * h);
    fx.detail->Scroll(0, 40);  // scrolled by rows: row 40 is at the top
    pumpEvents(20);
    // A click half a line down lands on row 40, because the view adds its scroll offset to the
    // click's height.
    fx.click(h / 2);
    EXPECT_EQ(fx.detail->selectedRow(), 40);
}

}  // namespace
