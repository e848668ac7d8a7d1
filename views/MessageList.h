#pragma once

#include <wx/panel.h>

#include "views/MsgListData.h"

class MsgListHead;

// The message list pane: a heading strip above the row panel, and the choice
// between absolute times and times since the previous message.
class MessageList : public wxPanel {
public:
    MessageList() = default;
    MessageList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                MessageStore* store, ParserSource parser);
    bool create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                MessageStore* store, ParserSource parser);

    void setDetailView(MsgDetail* detail);
    void setDeltaTime(bool delta);
    bool deltaTime() const { return deltaTime_; }

    MsgListHead* head() const { return head_; }
    MsgListData* data() const { return data_; }

private:
    void createControls(MessageStore* store, ParserSource parser);

    bool deltaTime_ = false;
    MsgListHead* head_ = nullptr;
    MsgListData* data_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MessageList);
};
