/*
 * Builds the message list pane as a vertical sizer holding a fixed-height heading strip over a row
 * panel that takes all remaining height. It passes the detail view and the delta-time choice on to
 * the row panel. The children exist only after create has run, so every setter needs it first.
 */
#include "views/MessageList.h"

#include <wx/sizer.h>

#include "views/MsgListHead.h"

wxIMPLEMENT_DYNAMIC_CLASS(MessageList, wxPanel);

MessageList::MessageList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, MessageStore* store, ParserSource parser) {
    create(parent, id, pos, size, style, store, std::move(parser));
}

bool MessageList::create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, MessageStore* store, ParserSource parser) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    createControls(store, std::move(parser));
    if (GetSizer()) GetSizer()->Fit(this);
    // The strip is given its owner only here, after createControls has made it. Its paint asks the
    // owner for the row panel, which draws the headings.
    head_->setOwner(this);
    deltaTime_ = false;
    return true;
}

void MessageList::createControls(MessageStore* store, ParserSource parser) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    head_ = new MsgListHead(this, 20301, wxDefaultPosition, wxSize(-1, MsgListHead::kHeight),
                            wxTAB_TRAVERSAL);
    sizer->Add(head_, 0, wxEXPAND | wxALL, 0);
    data_ = new MsgListData(this, 20302, wxDefaultPosition, wxDefaultSize,
                            wxVSCROLL | wxHSCROLL | wxWANTS_CHARS, store, std::move(parser));
    data_->SetBackgroundColour(wxColour(255, 255, 255));
    sizer->Add(data_, 1, wxEXPAND | wxALL, 0);
}

void MessageList::setDetailView(MsgDetail* detail) { data_->setDetailView(detail); }

void MessageList::setDeltaTime(bool delta) {
    deltaTime_ = delta;
    // Every time text in the back buffer changes with this choice, so a full redraw is asked for
    // rather than only the new rows.
    data_->invalidate(true);
}
