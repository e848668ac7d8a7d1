#pragma once

#include <wx/dcmemory.h>
#include <wx/dynarray.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/StoreListener.h"

class MessageList;
class MessageStore;
class MsgDetail;
class Parser;

// Where the views find the active decoder: it is replaced when the decoder
// mode changes, so they ask for it each time they decode.
using ParserSource = std::function<Parser*()>;

// The row panel of the message list. Rows are drawn into a back buffer that
// is copied to the screen; a repaint draws only the rows that the buffer
// does not hold yet, so its cost depends on the rows that appear, never on
// the number of stored messages. As the store's listener it only records a
// change (reader threads call it under the store lock); the 100 ms timer
// turns recorded changes into scroll-bar updates and one repaint.
class MsgListData : public wxPanel, public StoreListener {
public:
    static constexpr int kColumns = 4;

    // The texts of one row and its colour kind: 3 error, 2 warning,
    // 1 related to the selection, 0 otherwise.
    struct RowTexts {
        bool valid = false;
        wxString column[kColumns];
        int kind = 0;
    };

    MsgListData();
    MsgListData(MessageList* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                MessageStore* store, ParserSource parser);
    ~MsgListData() override;
    bool create(MessageList* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                MessageStore* store, ParserSource parser);

    // StoreListener (any thread, store lock held by the caller)
    void storeChanged(int32_t first, int32_t last, int32_t count) override;

    void invalidate(bool full);
    void scrollRows(int delta, bool absolute);
    void scrollColumns(int delta, bool absolute);
    void selectRow(int index);
    void clearSelection();
    void computeLayout(wxDC& dc);
    // Draws one row into the buffer; false when the message is not stored.
    bool drawRow(wxDC& dc, int index, bool related);
    void drawHeader(wxDC& dc);
    RowTexts rowTexts(int index, bool related);

    // The timer's work: true when a change was waiting (scroll bars updated
    // and a repaint asked for).
    bool timerTick();
    // Brings the back buffer up to date for the current view, as a paint
    // does before it copies the buffer to the screen. Returns rows drawn.
    int updateBuffer();

    void setDetailView(MsgDetail* detail) { detail_ = detail; }

    int top();
    bool follow() const { return follow_.load(); }
    int selected() const { return selected_.load(); }
    int rowsPerPage() const { return rowsPerPage_.load(); }
    int rowHeight() const { return rowHeight_; }
    int colX(int column) const { return colX_[column]; }
    int totalWidth() const { return totalWidth_; }
    int hOffset() const { return hOffset_; }
    int lineStep() const { return lineStep_; }
    int pageStep() const { return pageStep_; }
    int drawnTop() const { return drawnTop_; }
    int drawnCount() const { return drawnCount_; }
    const wxArrayInt& related() const { return related_; }
    const wxBitmap* buffer() const { return buffer_.get(); }
    // A copy of what the back buffer holds now.
    wxImage bufferImage();
    int bufferWidth() const { return bufWidth_; }
    int bufferHeight() const { return bufHeight_; }
    // Rows drawn by the last buffer update.
    int lastRowsDrawn() const { return lastRowsDrawn_; }

    // The fixed-width font of the rows.
    static wxFont rowFont();

    static const char* const columnHeadings[kColumns];
    static const char* const columnSamples[kColumns];

private:
    void onSize(wxSizeEvent& event);
    // Rebuilds the buffer and the layout when the client size has changed.
    void applySize();
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onScrollLineUp(wxScrollWinEvent& event);
    void onScrollLineDown(wxScrollWinEvent& event);
    void onScrollPageUp(wxScrollWinEvent& event);
    void onScrollPageDown(wxScrollWinEvent& event);
    void onScrollThumbTrack(wxScrollWinEvent& event);
    void onScrollBottom(wxScrollWinEvent& event);
    void onTimer(wxTimerEvent& event);

    void makeBuffer(int width, int height);
    void clearBuffer();
    void fillBand(int y, int height);
    void moveBand(int fromY, int toY, int height);
    bool isDeltaTime() const;
    // An index sum, computed wide, brought back into the index range: near
    // the last index (2147483647) the sum itself may not fit.
    static int toIndex(int64_t value);

    MessageStore* store_ = nullptr;
    ParserSource parser_;
    MessageList* owner_ = nullptr;
    wxTimer timer_;
    wxMemoryDC bufDC_;
    std::unique_ptr<wxBitmap> buffer_;
    std::unique_ptr<wxBitmap> scratch_;  // rows in transit while the buffer scrolls
    wxSize laidOutSize_;       // the client size of the last layout
    bool sizePending_ = false;  // a size event waits for applySize
    int bufWidth_ = 0;
    int bufHeight_ = 0;
    wxCriticalSection listLock_;
    int top_ = 0;         // guarded by listLock_
    bool dirty_ = false;  // guarded by listLock_
    bool fullRedraw_ = true;
    int drawnTop_ = 0;
    bool drawnCleared_ = false;  // guarded by listLock_: a clear came after the last drawing
    int drawnCount_ = 0;
    int colX_[kColumns] = {0, 0, 0, 0};
    bool colVisible_[kColumns] = {true, true, true, true};
    std::atomic<bool> follow_{true};
    int rowHeight_ = 0;
    std::atomic<int> rowsPerPage_{0};
    std::atomic<int> selected_{-1};
    int shownSelection_ = -1;
    MsgDetail* detail_ = nullptr;
    wxArrayInt related_;
    int lineStep_ = 0;
    int pageStep_ = 0;
    int totalWidth_ = 0;
    int hOffset_ = 0;
    // The range and thumb size the vertical bar was last given: its thumb
    // positions count within them.
    int barRange_ = 0;
    int barThumb_ = 0;
    int wheelAcc_ = 0;
    int hWheelAcc_ = 0;  // sideways wheel rotation not yet turned into steps
    uint32_t baseTime_ = 0;
    bool baseKnown_ = false;
    int lastRowsDrawn_ = 0;

    wxDECLARE_DYNAMIC_CLASS(MsgListData);
    wxDECLARE_EVENT_TABLE();
};
