/*
 * A heading strip that draws nothing itself: each paint hands its DC to the owner's row panel.
 */
#include "views/MsgListHead.h"

#include <wx/dcclient.h>

#include "views/MessageList.h"

wxIMPLEMENT_DYNAMIC_CLASS(MsgListHead, wxPanel);

wxBEGIN_EVENT_TABLE(MsgListHead, wxPanel)
    EVT_PAINT(MsgListHead::onPaint)
wxEND_EVENT_TABLE()

MsgListHead::MsgListHead(MessageList* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    init();
}

void MsgListHead::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Draws nothing until MessageList has set the owner.
    if (owner_ && owner_->data()) owner_->data()->drawHeader(dc);
}
