/*
 * Shows one stored frame decoded in detail. setMessage copies the frame from the store and has the
 * current decoder build a ParsedMessage. fragRows and headerPieces turn that decoding into the
 * rows and header pieces that onPaint draws. A click picks a row by its position in the scrolled
 * contents. The picked fragment's byte range then selects which header pieces are highlighted.
 */
#include "views/MsgDetail.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "capture/MessageStore.h"
#include "decoding/ParsedMessage.h"
#include "decoding/Parser.h"
#include "views/FragStyle.h"
#include "views/ScrollBarRoom.h"

wxIMPLEMENT_DYNAMIC_CLASS(MsgDetail, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MsgDetail, wxScrolledWindow)
    EVT_SIZE(MsgDetail::onSize)
    EVT_PAINT(MsgDetail::onPaint)
    EVT_LEFT_DOWN(MsgDetail::onLeftDown)
wxEND_EVENT_TABLE()

namespace {
// Fragment severity (0 plain, 1 warning, 2 or 3 error) to colour entry.
int styleEntry(int fragStyleValue) {
    // Entry 1 is never produced here: any value other than 0 or 1, negative ones included, falls
    // to entry 3.
    switch (fragStyleValue) {
        case 0:
            return 0;
        case 1:
            return 2;
        default:
            return 3;
    }
}
}  // namespace

MsgDetail::MsgDetail() = default;

MsgDetail::MsgDetail(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     MessageStore* store, ParserSource parser) {
    create(parent, id, pos, size, style, store, std::move(parser));
}

MsgDetail::~MsgDetail() = default;

bool MsgDetail::create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       MessageStore* store, ParserSource parser) {
    wxScrolledWindow::Create(parent, id, pos, size, style, "panel");
    SetBackgroundColour(wxColour(255, 255, 255));
    store_ = store;
    parser_ = std::move(parser);
    // Measured once at creation, so the margin, indent and row height exist before the first
    // message or click.
    wxClientDC dc(this);
    measureText(dc);
    msgIndex_ = -1;
    parsed_.reset();
    return true;
}

void MsgDetail::measureText(wxDC& dc) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("B", &w, &h);
    margin_ = w;
    dc.GetTextExtent("XXX", &w, &h);
    indent_ = w;
    dc.GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGJIJKLMNOPQRSTUVWXYZ", &w, &h);
    // Kept at least 1, since onLeftDown divides by it.
    lineHeight_ = std::max<int>(h, 1);
    // A long decoding scrolls by whole rows.
    SetScrollRate(0, lineHeight_);
}

void MsgDetail::setMessage(int index) {
    msgIndex_ = index;
    selectedRow_ = -1;
    parsed_.reset();
    CanFrame frame;
    Parser* parser = parser_ ? parser_() : nullptr;
    // The frame is decoded only when an index is given, a decoder exists and the store still holds
    // the frame. Otherwise msgIndex_ becomes -1, fragRows is empty and the view shows nothing.
    if (index != -1 && parser && store_->get(index, frame))
        parsed_.reset(parser->parseDetail(frame));
    else
        msgIndex_ = -1;
    // Adds one line for the header row: for 3 fragments the contents are 4 lines high.
    updateVirtualSize(static_cast<int>(fragRows().size()));
    Scroll(0, 0);
    Refresh();
}

void MsgDetail::updateVirtualSize(int rows) { SetVirtualSize(-1, (rows + 1) * lineHeight_); }

std::vector<MsgDetail::FragRow> MsgDetail::fragRows() const {
    std::vector<FragRow> rows;
    if (msgIndex_ < 0 || !parsed_) return rows;
    int line = 0;
    int position = 0;
    int row = 1;
    // A missing fragment at position 0 ends the walk, and one further along moves to the next
    // line. For example, with lines of 2 and 1 fragments this gives rows 1, 2 and 3, at indents of
    // one, two and one steps.
    for (;;) {
        const MessageFrag* frag = parsed_->getFrag(line, position);
        if (!frag) {
            if (position == 0) break;
            ++line;
            position = 0;
            continue;
        }
        const int x = margin_ + (position == 0 ? indent_ : 2 * indent_);
        rows.push_back({row, x, frag->text, styleEntry(frag->style), frag->firstByte, frag->byteCount});
        ++row;
        ++position;
    }
    return rows;
}

std::vector<MsgDetail::HeaderPiece> MsgDetail::headerPieces() const {
    std::vector<HeaderPiece> pieces;
    if (msgIndex_ < 0 || !parsed_) return pieces;
    int first = 0;
    // An empty range (0 to -1), so nothing is highlighted until a fragment row is selected.
    int last = -1;
    for (const FragRow& r : fragRows()) {
        if (r.row == selectedRow_) {
            first = r.firstByte;
            last = r.firstByte + r.byteCount - 1;
        }
    }
    const CanFrame& frame = parsed_->frame;
    // The identifier counts as byte -1 and a remote frame's label as byte 0. For example, a
    // fragment with firstByte 2 and byteCount 3 highlights bytes 2 to 4.
    if (frame.id & ID_EXTENDED)
        pieces.push_back({wxString::Format("0x%08x: ", frame.id & 0x1FFFFFFF), first <= -1 && -1 <= last});
    else
        pieces.push_back({wxString::Format("0x%03x: ", frame.id & 0x7FF), first <= -1 && -1 <= last});
    if ((frame.flags & FLAG_TYPE_MASK) == FRAME_REMOTE) {
        pieces.push_back({"Remote frame", first <= 0 && 0 <= last});
    } else {
        const int length = Parser::signedLength(frame);
        // No more than 8 bytes are shown, whatever length is reported.
        for (int i = 0; i < length && i < 8; ++i)
            pieces.push_back({wxString::Format("0x%02x ", frame.data[i]), first <= i && i <= last});
    }
    return pieces;
}

void MsgDetail::onSize(wxSizeEvent& event) {
    // A long decoding in a pane dragged down to a sliver has no room for
    // its scroll bar.
    fitScrollBarsToRoom(this, event.GetSize());
    event.Skip();
}

void MsgDetail::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    // The selection bar spans the wider of the window and its contents, so it still fills the row
    // when scrolled sideways.
    const int w = std::max(GetClientSize().GetWidth(), GetVirtualSize().GetWidth());
    // The paint DC is made before this return, so even an empty view answers the paint event.
    if (msgIndex_ < 0) return;
    dc.SetBackgroundMode(wxTRANSPARENT);
    for (const FragRow& r : fragRows()) {
        const FragStyle& style = fragStyle(r.style);
        const int y = lineHeight_ * r.row;
        if (r.row == selectedRow_) {
            dc.SetTextBackground(style.text);
            dc.SetTextForeground(*wxWHITE);
            dc.SetBrush(wxBrush(style.text));
            dc.DrawRectangle(0, y, w, lineHeight_);
            dc.SetBrush(*wxWHITE_BRUSH);
        } else {
            dc.SetTextForeground(style.text);
            dc.SetTextBackground(*wxWHITE);
        }
        dc.DrawText(r.text, r.x, y);
    }
    int x = margin_;
    dc.SetTextBackground(*wxWHITE);
    for (const HeaderPiece& piece : headerPieces()) {
        dc.SetTextForeground(piece.highlighted ? *wxBLUE : *wxBLACK);
        dc.DrawText(piece.text, x, 0);
        // Pieces sit end to end, each at the measured width of those before it.
        x += dc.GetTextExtent(piece.text).GetWidth();
    }
}

void MsgDetail::onLeftDown(wxMouseEvent& event) {
    // Rows are counted in the scrolled contents, not on the screen.
    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    // Row 0 is the header. Clicking it, or below the last fragment, matches no fragment row, so
    // nothing is inverted or highlighted.
    selectedRow_ = p.y / lineHeight_;
    Refresh();
}
