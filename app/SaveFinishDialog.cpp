/*
 * Builds the save-progress dialog and keeps it current. The timer, owned by the dialog, fires
 * every kRefreshMs into onTimer, which asks the WrittenSource for the byte count and rewrites the
 * label only when the text changed. The Abandon button disables itself before calling onAbandon.
 * Vetoable close requests are refused, so the dialog stays until its owner ends it.
 */
#include "app/SaveFinishDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/numformatter.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
constexpr int kRefreshMs = 250;
}  // namespace

SaveFinishDialog::SaveFinishDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& fileName, WrittenSource written)
    : written_(std::move(written)), timer_(this) {
    create(parent, id, title, pos, size, style, fileName);
}

bool SaveFinishDialog::create(wxWindow* parent, wxWindowID id, const wxString& title,
                              const wxPoint& pos, const wxSize& size, long style,
                              const wxString& fileName) {
    // Set before Create so the Abandon button's command event stops at the dialog instead of
    // travelling on to the parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
    createControls(fileName);
    GetSizer()->SetSizeHints(this);
    Centre();
    Bind(wxEVT_TIMER, &SaveFinishDialog::onTimer, this);
    Bind(wxEVT_BUTTON, &SaveFinishDialog::onAbandonButton, this, wxID_ABORT);
    Bind(wxEVT_CLOSE_WINDOW, &SaveFinishDialog::onCloseWindow, this);
    // Started last: refresh reads writtenLabel_, which exists only after createControls.
    timer_.Start(kRefreshMs);
    return true;
}

void SaveFinishDialog::createControls(const wxString& fileName) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    message_ = new wxStaticText(
        this, wxID_ANY,
        wxString::Format(_("The program ends once the log is saved to %s."), fileName));
    sizer->Add(message_, 0, wxALL, 10);
    writtenLabel_ = new wxStaticText(this, wxID_ANY, "");
    sizer->Add(writtenLabel_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    abandon_ = new wxButton(this, wxID_ABORT, _("&Abandon the save"));
    sizer->Add(abandon_, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(sizer);
    refresh();
}

void SaveFinishDialog::refresh() {
    const uint64_t written = written_ ? written_() : 0;
    const wxString text =
        wxString::Format(_("%s bytes written"),
                         wxNumberFormatter::ToString(static_cast<wxLongLong_t>(written),
                                                     wxNumberFormatter::Style_WithThousandsSep));
    // Compared first so an unchanged figure does not relabel the control four times a second;
    // 1234567 bytes, for example, shows with the locale's thousands separator, as 1,234,567 where
    // that is a comma.
    if (writtenLabel_->GetLabel() != text) writtenLabel_->SetLabel(text);
}

wxString SaveFinishDialog::messageText() const {
    return message_->GetLabel();
}

wxString SaveFinishDialog::writtenText() const {
    return writtenLabel_->GetLabel();
}

void SaveFinishDialog::onTimer(wxTimerEvent&) {
    refresh();
}

void SaveFinishDialog::onAbandonButton(wxCommandEvent&) {
    // Disabled before the callback, so a second click cannot run onAbandon again while the dialog
    // stays open.
    abandon_->Disable();
    if (onAbandon) onAbandon();
}

// The window manager's close request: the save goes on; only the button
// abandons it.
void SaveFinishDialog::onCloseWindow(wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
}
