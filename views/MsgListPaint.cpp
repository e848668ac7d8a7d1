// Layout and drawing of the row panel: the back buffer and what goes in it.
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "capture/MessageStore.h"
#include "capture/RowText.h"
#include "decoding/Parser.h"
#include "views/FragStyle.h"
#include "views/MessageList.h"
#include "views/MsgListData.h"
#include "views/ScrollBarRoom.h"

const char* const MsgListData::columnHeadings[kColumns] = {"#", "Time", "ID", "Value"};
const char* const MsgListData::columnSamples[kColumns] = {
    "8888888888", "-8888.888888", "0x88888888",
    ("This field could potentially contain a very long string, so my example will just be some random "
     "rambling text!")};

wxFont MsgListData::rowFont() {
    // GTK answers the request for the fixed-width system font with its
    // proportional one; the columns line up only in a fixed-width font.
    wxFont font = wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT);
    if (!font.IsFixedWidth()) font = wxFont(wxFontInfo(font.GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    return font;
}

void MsgListData::makeBuffer(int width, int height) {
    bufDC_.SelectObject(wxNullBitmap);
    bufWidth_ = width;
    bufHeight_ = height;
    buffer_ = std::make_unique<wxBitmap>(std::max(width, 1), std::max(height, 1));
    scratch_ = std::make_unique<wxBitmap>(std::max(width, 1), std::max(height, 1));
    bufDC_.SelectObject(*buffer_);
    bufDC_.SetBackground(*wxWHITE_BRUSH);
    bufDC_.SetFont(rowFont());
    bufDC_.SetPen(*wxWHITE_PEN);
    bufDC_.SetBrush(*wxWHITE_BRUSH);
    bufDC_.SetTextBackground(*wxWHITE);
    bufDC_.SetTextForeground(*wxBLACK);
}

wxImage MsgListData::bufferImage() {
    wxBitmap copy(std::max(bufWidth_, 1), std::max(bufHeight_, 1));
    if (bufWidth_ > 0 && bufHeight_ > 0) {
        wxMemoryDC dc(copy);
        dc.Blit(0, 0, bufWidth_, bufHeight_, &bufDC_, 0, 0);
    }
    return copy.ConvertToImage();
}

void MsgListData::onSize(wxSizeEvent& event) {
    // GTK allocates the window anew whenever a scroll bar is set, even to
    // the values it has, and on the way passes through the size it would
    // have without scroll bars. Acting on each of those sizes rebuilt the
    // buffer and put the rows back to the left on every timer tick, which
    // set the bar again: only the size the window settles on counts.
    // Scroll bars without room, though, go at once: the toolkit lays them
    // out before then.
    fitScrollBarsToRoom(this, event.GetSize());
    if (!sizePending_) {
        sizePending_ = true;
        CallAfter(&MsgListData::applySize);
    }
    event.Skip();
}

void MsgListData::applySize() {
    sizePending_ = false;
    const wxSize client = GetClientSize();
    if (buffer_ && client == laidOutSize_) return;
    laidOutSize_ = client;
    makeBuffer(std::max(totalWidth_, client.GetWidth()), client.GetHeight());
    computeLayout(bufDC_);
    // The first layout learns the width of all columns only now; a buffer
    // narrower than that would leave the right-hand columns blank when the
    // rows are scrolled sideways.
    if (totalWidth_ > bufWidth_) {
        makeBuffer(totalWidth_, client.GetHeight());
        computeLayout(bufDC_);
    }
    {
        wxCriticalSectionLocker locker(listLock_);
        drawnTop_ = top_;
    }
    drawnCount_ = 0;
    hOffset_ = 0;
    // Frames stored before this layout placed the top row for the page size
    // of the one before (none yet at start-up, when a log is read before the
    // first layout): a list that follows would stop short of the last frame
    // and show nothing. Place it again for this page.
    // Under the store lock, as the store itself calls it, so that a reader
    // adding meanwhile cannot be overtaken by an older range.
    {
        wxCriticalSectionLocker storeLocker(store_->lock());
        int32_t first = 0;
        int32_t last = -1;
        const int32_t count = store_->getRange(&first, &last);
        if (count > 0) storeChanged(first, last, count);
    }
    invalidate(false);
}

void MsgListData::computeLayout(wxDC& dc) {
    rowHeight_ = 0;
    wxCoord gap = 0;
    wxCoord h = 0;
    dc.GetTextExtent("B", &gap, &h);
    wxCoord step = 0;
    dc.GetTextExtent("MMM", &step, &h);
    lineStep_ = step;
    int x = 0;
    for (int i = 0; i < kColumns; ++i) {
        colX_[i] = x;
        wxCoord w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        dc.GetTextExtent(columnSamples[i], &w1, &h1);
        dc.GetTextExtent(columnHeadings[i], &w2, &h2);
        rowHeight_ = std::max({rowHeight_, static_cast<int>(h1), static_cast<int>(h2)});
        x += std::max(w1, w2) + gap;
    }
    if (rowHeight_ == 0) rowHeight_ = 10;
    totalWidth_ = x;
    const wxSize client = GetClientSize();
    rowsPerPage_ = client.GetHeight() / rowHeight_;
    pageStep_ = client.GetWidth() / 2;
    invalidate(false);
    SetScrollbar(wxHORIZONTAL, hOffset_, client.GetWidth(), totalWidth_, true);
}

void MsgListData::clearBuffer() { fillBand(0, bufHeight_); }

void MsgListData::fillBand(int y, int height) {
    if (height <= 0) return;
    bufDC_.SetBrush(*wxWHITE_BRUSH);
    bufDC_.SetPen(*wxWHITE_PEN);
    bufDC_.DrawRectangle(0, y, bufWidth_, height);
}

void MsgListData::moveBand(int fromY, int toY, int height) {
    if (height <= 0) return;
    // The toolkit's drawing layer does not promise an overlapping copy
    // within one surface, so the band goes through a second bitmap.
    wxMemoryDC scratch(*scratch_);
    scratch.Blit(0, 0, bufWidth_, height, &bufDC_, 0, fromY);
    bufDC_.Blit(0, toY, bufWidth_, height, &scratch, 0, 0);
}

void MsgListData::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!buffer_) return;
    updateBuffer();
    // A copy of nothing (a window with no room for a pixel row) scales the
    // window's drawing by zero, which fails the drawing of the whole
    // top-level window, every pane of it.
    if (bufWidth_ - hOffset_ > 0 && bufHeight_ > 0)
        dc.Blit(0, 0, bufWidth_ - hOffset_, bufHeight_, &bufDC_, hOffset_, 0);
}

int MsgListData::updateBuffer() {
    lastRowsDrawn_ = 0;
    if (!buffer_) return 0;
    int t = 0;
    bool full = false;
    bool baseKnown = false;
    {
        wxCriticalSectionLocker locker(listLock_);
        t = top_;
        full = fullRedraw_;
        fullRedraw_ = false;
        // A clear forces the full redraw taken here: what is drawn now
        // belongs to the store as it is (a later clear sets this again).
        drawnCleared_ = false;
        baseKnown = baseKnown_;
    }
    if (!baseKnown) {
        int32_t first = 0;
        CanFrame frame;
        if (store_->getRange(&first, nullptr) > 0 && store_->get(first, frame)) {
            wxCriticalSectionLocker locker(listLock_);
            baseTime_ = frame.timestamp;
            baseKnown_ = true;
        }
    }
    const int rows = rowsPerPage_.load();
    // Row numbers are summed wide: at the last index (2147483647) one past
    // the last row does not fit in an int.
    const int64_t below = int64_t{store_->lastIndex()} + 1 - t;
    const int visible = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(below, rows)));
    const int selected = selected_.load();

    if (full || drawnCount_ == 0 || visible < drawnCount_ || selected != shownSelection_) {
        {
            wxCriticalSectionLocker locker(listLock_);
            drawnTop_ = t;
        }
        drawnCount_ = 0;
        clearBuffer();
        shownSelection_ = selected;
    }

    int64_t f = 0;
    int64_t l = int64_t{t} + visible - 1;
    if (drawnTop_ < t) {
        const int d = t - drawnTop_;
        const int keep = drawnCount_ - d;
        if (keep <= 0) {
            clearBuffer();
            f = t;
        } else {
            moveBand(d * rowHeight_, 0, keep * rowHeight_);
            fillBand(keep * rowHeight_, bufHeight_ - keep * rowHeight_);
            f = int64_t{t} + keep;
        }
    } else if (drawnTop_ > t) {
        const int d = drawnTop_ - t;
        if (d > drawnCount_) {
            clearBuffer();
            f = t;
        } else {
            // Only the rows kept: the ones pushed off the bottom would
            // otherwise show in the strip below the last whole row, which a
            // full redraw leaves white.
            moveBand(0, d * rowHeight_, (drawnCount_ - d) * rowHeight_);
            fillBand(0, d * rowHeight_);
            f = t;
            l = int64_t{t} + d - 1;
        }
    } else {
        f = int64_t{drawnTop_} + drawnCount_;
    }
    {
        wxCriticalSectionLocker locker(listLock_);
        drawnTop_ = t;
    }
    drawnCount_ = visible;

    size_t cursor = 0;
    for (int64_t i = f; i <= l; ++i) {
        const int index = static_cast<int>(i);  // l is a stored index, so i fits
        while (cursor < related_.size() && related_[cursor] < index) ++cursor;
        const bool related = cursor < related_.size() && related_[cursor] == index;
        if (drawRow(bufDC_, index, related)) ++lastRowsDrawn_;
    }
    return lastRowsDrawn_;
}

bool MsgListData::isDeltaTime() const { return owner_ && owner_->deltaTime(); }

MsgListData::RowTexts MsgListData::rowTexts(int index, bool related) {
    RowTexts row;
    CanFrame frame;
    if (!store_->get(index, frame)) return row;
    row.valid = true;
    Parser* parser = parser_();
    const wxString summary = parser ? parser->summary(frame) : wxString();
    if (frame.flags & FLAG_ERROR)
        row.kind = 3;
    else if (frame.flags & FLAG_WARNING)
        row.kind = 2;
    else
        row.kind = related ? 1 : 0;
    CanFrame previous;
    const bool delta = isDeltaTime();
    const bool hasPrevious = delta && index > 0 && store_->get(index - 1, previous);
    row.column[0] = wxString::Format("%lu", static_cast<unsigned long>(index));
    row.column[1] = timeColumnText(frame, hasPrevious ? &previous : nullptr, delta, baseTime_);
    row.column[2] = idColumnText(frame);
    row.column[3] = summary;
    return row;
}

bool MsgListData::drawRow(wxDC& dc, int index, bool related) {
    const RowTexts row = rowTexts(index, related);
    if (!row.valid) return false;
    const FragStyle& style = fragStyle(row.kind);
    const int y = (index - drawnTop_) * rowHeight_;
    if (index == selected_.load()) {
        dc.SetTextBackground(style.text);
        dc.SetTextForeground(style.background);
        dc.SetBrush(wxBrush(style.text));
        dc.DrawRectangle(0, y, bufWidth_, rowHeight_);
        dc.SetBrush(*wxWHITE_BRUSH);
    } else {
        dc.SetTextForeground(style.text);
        dc.SetTextBackground(*wxWHITE);
    }
    for (int c = 0; c < kColumns; ++c)
        if (colVisible_[c]) dc.DrawText(row.column[c], colX_[c], y);
    return true;
}

void MsgListData::drawHeader(wxDC& dc) {
    // The headings move with the rows when they are scrolled sideways.
    for (int i = 0; i < kColumns; ++i) dc.DrawText(columnHeadings[i], colX_[i] - hOffset_, 0);
}
