#pragma once

#include <wx/dialog.h>

#include "tools/core/SignalTrace.h"

class wxPanel;

// The signal-data window of the bus analyser: a black panel that draws the
// last recording of a completed run (transmit and receive line against time,
// the decoded bits and the acknowledge slot), and a "&Cancel" button.
class BusData : public wxDialog {
public:
    enum : int { ID_PANEL = 10015 };

    BusData();  // builds no window (dynamic creation)
    BusData(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
            const wxSize& size, long style);

    bool create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void createControls();
    void onPaint(wxPaintEvent& event);

    // The recording the panel draws from now on.
    void setTrace(const SignalTrace& trace);
    const SignalTrace& getTrace() const { return trace; }
    wxPanel* getPanel() const { return panel; }

private:
    void onPanelPaint(wxPaintEvent& event);

    wxPanel* panel = nullptr;
    SignalTrace trace;

    wxDECLARE_DYNAMIC_CLASS(BusData);
    wxDECLARE_EVENT_TABLE();
};
