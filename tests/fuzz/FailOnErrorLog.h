#pragma once

#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

// Installed by decoder fuzz targets: any line that reaches the library's
// error log (a fragment that did not fit a parsed message, for example) is a
// decoder fault, so the run stops there and libFuzzer keeps the input.
class FailOnErrorLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Error) {
            std::fprintf(stderr, "error log: %s\n", static_cast<const char*>(msg.utf8_str()));
            std::abort();
        }
    }
};
