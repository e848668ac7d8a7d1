#pragma once

#include <wx/panel.h>

class MessageList;

// The strip of column headings above the rows. The row panel draws it, so
// that the headings stay over their columns when the rows scroll sideways.
class MsgListHead : public wxPanel {
public:
    static constexpr int kHeight = 17;

    MsgListHead() = default;
    MsgListHead(MessageList* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    void init() {}
    void setOwner(MessageList* owner) { owner_ = owner; }

private:
    void onPaint(wxPaintEvent& event);

    MessageList* owner_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MsgListHead);
    wxDECLARE_EVENT_TABLE();
};
