/*
 * A window that draws a SignalTrace on a black panel. setTrace assigns the recording to the trace
 * member and asks the panel to repaint. The panel's own paint handler then passes its device
 * context, client size and that trace to drawSignalTrace. The dialog's paint handler draws nothing
 * itself.
 */
#include "tools/BusData.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "tools/SignalPlot.h"

wxIMPLEMENT_DYNAMIC_CLASS(BusData, wxDialog);

// This entry catches only the dialog's own paint events; the panel's paint events are bound
// separately in createControls.
wxBEGIN_EVENT_TABLE(BusData, wxDialog) EVT_PAINT(BusData::onPaint) wxEND_EVENT_TABLE()

    BusData::BusData() = default;

BusData::BusData(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style) {
    create(parent, id, title, pos, size, style);
}

bool BusData::create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style) {
    // Keeps command events from travelling on past this dialog to its parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style);
    createControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void BusData::createControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // wxFULL_REPAINT_ON_RESIZE makes every resize repaint the whole panel, since the drawing is
    // laid out from the client size.
    panel = new wxPanel(this, ID_PANEL, wxDefaultPosition, wxSize(500, 300),
                        wxSUNKEN_BORDER | wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE);
    panel->SetBackgroundColour(wxColour(0, 0, 0));
    // Paint events do not travel to the parent, so the panel's paint event has to be bound on the
    // panel itself.
    panel->Bind(wxEVT_PAINT, &BusData::onPanelPaint, this);
    top->Add(panel, 1, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALL, 5);
    auto* cancel = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    cancel->SetDefault();
    row->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void BusData::onPaint(wxPaintEvent&) {
    // A paint handler must create a wxPaintDC even when it draws nothing, or on some platforms the
    // region stays invalid and paint events keep coming.
    wxPaintDC dc(this);  // the dialog itself shows nothing of its own
}

void BusData::setTrace(const SignalTrace& newTrace) {
    trace = newTrace;
    // Refresh only queues a repaint, so the new trace is drawn on the next paint event; this needs
    // createControls to have run.
    panel->Refresh();
}

void BusData::onPanelPaint(wxPaintEvent&) {
    wxPaintDC dc(panel);
    drawSignalTrace(dc, panel->GetClientSize(), trace);
}
