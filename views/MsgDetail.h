#pragma once

#include <wx/scrolwin.h>

#include <memory>
#include <vector>

#include "views/MsgListData.h"

class ParsedMessage;

// The detail view: a header row with the frame's identifier and data bytes,
// then one row per fragment of the active decoder's detailed decoding of the
// selected message. A clicked fragment row is shown inverted, and the parts
// of the header row that it describes turn blue. The view keeps its own
// decoded copy, so it goes on showing a message that the store has dropped.
class MsgDetail : public wxScrolledWindow {
public:
    // One fragment row: row 1 is the first fragment (row 0 the header).
    struct FragRow {
        int row;
        int x;
        wxString text;
        int style;  // fragStyle entry: 0 black, 2 orange, 3 red
        int firstByte;
        int byteCount;
    };
    // One piece of the header row and whether it is highlighted.
    struct HeaderPiece {
        wxString text;
        bool highlighted;
    };

    MsgDetail();
    MsgDetail(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
              MessageStore* store, ParserSource parser);
    ~MsgDetail() override;
    bool create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                MessageStore* store, ParserSource parser);

    void measureText(wxDC& dc);
    void setMessage(int index);

    int msgIndex() const { return msgIndex_; }
    int selectedRow() const { return selectedRow_; }
    int margin() const { return margin_; }
    int indent() const { return indent_; }
    int lineHeight() const { return lineHeight_; }
    const ParsedMessage* parsed() const { return parsed_.get(); }

    // What a paint draws, in order; empty when no message is shown.
    std::vector<FragRow> fragRows() const;
    std::vector<HeaderPiece> headerPieces() const;

private:
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void updateVirtualSize(int rows);

    MessageStore* store_ = nullptr;
    ParserSource parser_;
    int msgIndex_ = -1;
    int margin_ = 0;
    int indent_ = 0;
    int lineHeight_ = 0;
    int selectedRow_ = -1;
    std::unique_ptr<ParsedMessage> parsed_;

    wxDECLARE_DYNAMIC_CLASS(MsgDetail);
    wxDECLARE_EVENT_TABLE();
};
