#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>

class wxButton;
class wxStaticText;

// Shown while the window, asked to close, waits for a save to finish: it
// names the file, shows how much of it is written and lets the user abandon
// the save. It has no close box: the save ends it, or the Abandon button.
class SaveFinishDialog : public wxDialog {
public:
    // Bytes written so far; asked on the GUI thread, must not wait.
    using WrittenSource = std::function<uint64_t()>;

    SaveFinishDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& fileName,
                     WrittenSource written);
    bool create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style, const wxString& fileName);

    // Run when the user abandons the save.
    std::function<void()> onAbandon;

    // Brings the written figure up to date.
    void refresh();
    wxString messageText() const;
    wxString writtenText() const;
    wxButton* abandonButton() const { return abandon_; }

private:
    void createControls(const wxString& fileName);
    void onTimer(wxTimerEvent& event);
    void onAbandonButton(wxCommandEvent& event);
    void onCloseWindow(wxCloseEvent& event);

    WrittenSource written_;
    wxStaticText* message_ = nullptr;
    wxStaticText* writtenLabel_ = nullptr;
    wxButton* abandon_ = nullptr;
    wxTimer timer_;
};
