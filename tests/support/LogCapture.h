#pragma once

#include <wx/log.h>

#include <string>
#include <vector>

// Collects what the library's error log receives while it lives.
class LogCapture : public wxLog {
public:
    LogCapture() { previous_ = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }

    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
        messages.push_back(msg.ToStdString());
    }

private:
    wxLog* previous_ = nullptr;
};
