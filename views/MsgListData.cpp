#include "views/MsgListData.h"

#include <algorithm>
#include <cstdint>

#include "capture/MessageStore.h"
#include "decoding/Parser.h"
#include "views/MessageList.h"
#include "views/MsgDetail.h"
#include "views/MsgListHead.h"

wxIMPLEMENT_DYNAMIC_CLASS(MsgListData, wxPanel);

int MsgListData::toIndex(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

wxBEGIN_EVENT_TABLE(MsgListData, wxPanel)
    EVT_SIZE(MsgListData::onSize)
    EVT_PAINT(MsgListData::onPaint)
    EVT_LEFT_DOWN(MsgListData::onLeftDown)
    EVT_MOUSEWHEEL(MsgListData::onMouseWheel)
    EVT_KEY_DOWN(MsgListData::onKeyDown)
    EVT_SCROLLWIN_LINEUP(MsgListData::onScrollLineUp)
    EVT_SCROLLWIN_LINEDOWN(MsgListData::onScrollLineDown)
    EVT_SCROLLWIN_PAGEUP(MsgListData::onScrollPageUp)
    EVT_SCROLLWIN_PAGEDOWN(MsgListData::onScrollPageDown)
    EVT_SCROLLWIN_THUMBTRACK(MsgListData::onScrollThumbTrack)
    EVT_SCROLLWIN_BOTTOM(MsgListData::onScrollBottom)
    EVT_TIMER(21001, MsgListData::onTimer)
wxEND_EVENT_TABLE()

MsgListData::MsgListData() : timer_(this, 21001) {}

MsgListData::MsgListData(MessageList* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, MessageStore* store, ParserSource parser)
    : timer_(this, 21001) {
    create(parent, id, pos, size, style, store, std::move(parser));
}

bool MsgListData::create(MessageList* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, MessageStore* store, ParserSource parser) {
    // Every pixel comes from the buffer: the toolkit never erases this window.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxPanel::Create(parent, id, pos, size, style, "panel");
    SetBackgroundColour(wxColour(255, 255, 255));
    owner_ = parent;
    store_ = store;
    parser_ = std::move(parser);
    store_->setListener(this);
    timer_.Start(100);
    return true;
}

MsgListData::~MsgListData() {
    timer_.Stop();
    // Detach now rather than in the base destructor: the store must not
    // call into a half-destroyed panel.
    if (store) store->removeListener(this);
    bufDC_.SelectObject(wxNullBitmap);
}

void MsgListData::storeChanged(int32_t first, int32_t last, int32_t count) {
    // A clear (last -1) comes from the GUI thread; on reader threads the
    // last index only grows, so the selection can only fall off on a clear.
    if (selected_.load() > last && wxThread::IsMain()) clearSelection();
    const int rows = rowsPerPage_.load();
    wxCriticalSectionLocker locker(listLock_);
    if (follow_.load() && count >= rows)
        top_ = toIndex(int64_t{last} - rows + 1);
    else if (top_ > last)
        top_ = toIndex(int64_t{last} - rows + 1);
    if (top_ < first) top_ = first;
    if (count == 0) {
        // The buffer may hold rows of what was cleared under the same
        // indexes: redraw everything, and take a new base time stamp. Until
        // then a click must not be mapped through the rows drawn before.
        fullRedraw_ = true;
        drawnCleared_ = true;
        baseKnown_ = false;
    }
    dirty_ = true;
}

void MsgListData::invalidate(bool full) {
    wxCriticalSectionLocker locker(listLock_);
    dirty_ = true;
    if (full) fullRedraw_ = true;
}

int MsgListData::top() {
    wxCriticalSectionLocker locker(listLock_);
    return top_;
}

void MsgListData::scrollRows(int delta, bool absolute) {
    int32_t first = 0;
    int32_t last = -1;
    store_->getRange(&first, &last);
    const int rows = rowsPerPage_.load();
    wxCriticalSectionLocker locker(listLock_);
    int64_t top = absolute ? delta : int64_t{top_} + delta;
    if (top + rows - 1 >= last) {
        follow_ = true;
        top = int64_t{last} - rows + 1;
    } else {
        follow_ = false;
    }
    top_ = toIndex(std::max<int64_t>(top, first));
    dirty_ = true;
}

void MsgListData::scrollColumns(int delta, bool absolute) {
    hOffset_ = absolute ? delta : hOffset_ + delta;
    const int w = GetClientSize().GetWidth();
    if (hOffset_ > totalWidth_ - w) hOffset_ = totalWidth_ - w;
    if (hOffset_ < 0) hOffset_ = 0;
    invalidate(false);
}

void MsgListData::selectRow(int index) {
    int32_t first = 0;
    int32_t last = -1;
    store_->getRange(&first, &last);
    if (index < first) index = first;
    if (index > last) index = last;
    {
        const int rows = rowsPerPage_.load();
        wxCriticalSectionLocker locker(listLock_);
        // Follow mode ends under the lock that a reader's storeChanged takes,
        // before the view moves to the selection: ended only after the
        // decodes below, a reader adding meanwhile would carry the view back
        // to the newest frames and leave the selection off screen.
        follow_ = false;
        if (index >= 0) {
            if (index < top_) top_ = index;
            if (index > int64_t{top_} + rows - 1) top_ = toIndex(int64_t{index} - rows + 1);
        }
    }
    selected_ = index;
    related_.Empty();
    if (index >= 0) {
        if (Parser* parser = parser_()) parser->relatedMessages(index, related_);
        // The paint walks this with a cursor that only moves forward.
        related_.Sort([](int* a, int* b) { return *a < *b ? -1 : (*a > *b ? 1 : 0); });
    }
    if (detail_) detail_->setMessage(index);
    invalidate(false);
}

void MsgListData::clearSelection() {
    selected_ = -1;
    related_.Empty();
    if (detail_) detail_->setMessage(-1);
    invalidate(false);
}

bool MsgListData::timerTick() {
    int32_t first = 0;
    const int32_t count = store_->getRange(&first, nullptr);
    int t = 0;
    {
        wxCriticalSectionLocker locker(listLock_);
        if (!dirty_) return false;
        t = top_;
        dirty_ = false;
    }
    barRange_ = count;
    barThumb_ = rowsPerPage_.load();
    SetScrollbar(wxVERTICAL, t - first, barThumb_, barRange_, true);
    SetScrollPos(wxHORIZONTAL, hOffset_, true);
    Refresh(false);
    if (owner_ && owner_->head()) owner_->head()->Refresh(false);
    return true;
}

void MsgListData::onTimer(wxTimerEvent&) { timerTick(); }

void MsgListData::onLeftDown(wxMouseEvent& event) {
    int drawnTop = 0;
    bool cleared = false;
    {
        wxCriticalSectionLocker locker(listLock_);
        drawnTop = drawnTop_;
        cleared = drawnCleared_;
    }
    // The rows on screen may belong to what a clear dropped: the index under
    // the pointer would name a different frame of the new capture.
    if (rowHeight_ > 0 && !cleared)
        selectRow(toIndex(int64_t{drawnTop} + event.GetY() / rowHeight_));
    SetFocus();
}

void MsgListData::onKeyDown(wxKeyEvent& event) {
    const int rows = rowsPerPage_.load();
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            clearSelection();
            break;
        case WXK_END:
            selectRow(2147483647);
            if (event.ControlDown()) follow_ = true;
            break;
        case WXK_HOME:
            selectRow(0);
            break;
        case WXK_UP:
        case WXK_NUMPAD_UP:
            selectRow(selected_.load() - 1);
            break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            selectRow(toIndex(int64_t{selected_.load()} + 1));
            break;
        case WXK_PAGEUP:
            selectRow(toIndex(int64_t{selected_.load()} - rows));
            break;
        case WXK_PAGEDOWN:
            selectRow(toIndex(int64_t{selected_.load()} + rows));
            break;
        default:
            event.Skip();
    }
}

// Whole notches of a wheel's rotation; the rest waits in the accumulator.
static int wheelNotches(int& accumulated, const wxMouseEvent& event) {
    accumulated += event.GetWheelRotation();
    const int n = accumulated / event.GetWheelDelta();
    accumulated %= event.GetWheelDelta();
    return n;
}

void MsgListData::onMouseWheel(wxMouseEvent& event) {
    if (event.GetWheelDelta() == 0) return;
    // A sideways wheel (a touchpad swipe, a tilted wheel) moves the columns
    // as the horizontal bar's arrows do, never the selection.
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
        const int n = wheelNotches(hWheelAcc_, event);
        // No step goes further than all the columns are wide.
        const int64_t step = std::clamp<int64_t>(int64_t{n} * lineStep_, -totalWidth_, totalWidth_);
        if (step != 0) scrollColumns(static_cast<int>(step), false);
        return;
    }
    const int n = wheelNotches(wheelAcc_, event);
    if (n == 0) return;
    int64_t rows = n;
    if (event.GetLinesPerAction() == -1) rows *= rowsPerPage_.load();
    selectRow(toIndex(selected_.load() - rows));
}

void MsgListData::onScrollLineUp(wxScrollWinEvent& event) {
    if (event.GetOrientation() == wxVERTICAL)
        scrollRows(-1, false);
    else
        scrollColumns(-lineStep_, false);
}

void MsgListData::onScrollLineDown(wxScrollWinEvent& event) {
    if (event.GetOrientation() == wxVERTICAL)
        scrollRows(1, false);
    else
        scrollColumns(lineStep_, false);
}

void MsgListData::onScrollPageUp(wxScrollWinEvent& event) {
    if (event.GetOrientation() == wxVERTICAL)
        scrollRows(-rowsPerPage_.load(), false);
    else
        scrollColumns(-pageStep_, false);
}

void MsgListData::onScrollPageDown(wxScrollWinEvent& event) {
    if (event.GetOrientation() == wxVERTICAL)
        scrollRows(rowsPerPage_.load(), false);
    else
        scrollColumns(pageStep_, false);
}

void MsgListData::onScrollThumbTrack(wxScrollWinEvent& event) {
    if (event.GetOrientation() == wxVERTICAL) {
        // The bar's range is as old as the last tick: during a capture the
        // end of it lies short of the newest frames. A thumb at that end
        // means the last message all the same, and follows from there. (A
        // range within one thumb has no end to drag to.)
        if (barRange_ > barThumb_ && event.GetPosition() >= barRange_ - barThumb_) {
            scrollRows(store_->lastIndex(), true);
            return;
        }
        int32_t first = 0;
        store_->getRange(&first, nullptr);
        scrollRows(toIndex(int64_t{first} + event.GetPosition()), true);
    } else {
        scrollColumns(event.GetPosition(), true);
    }
}

void MsgListData::onScrollBottom(wxScrollWinEvent& event) {
    if (event.GetOrientation() == wxVERTICAL)
        scrollRows(store_->lastIndex(), true);
    else
        scrollColumns(totalWidth_, true);
}
