#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

#include "tools/core/LineSplitter.h"

class UpdateInfo;

// Reads the update-information file into an UpdateInfo as its bytes arrive:
//
//   # comment                  lines are trimmed first; empty lines and
//   [ Firmware ]               "#" lines are skipped; a "[...]" line picks
//   Version 1.2.3              the section (Firmware, Dravelo_Win, Driver_Win,
//   Path /fw/latest.zfk        any case; other names pick none); "Version"
//   [Driver_Win]               and "Path" lines (any case, tabs count as
//   Path /drv/x86.zip          spaces) set the section's fields, later ones
//   Path /drv/x64.zip          overwriting earlier ones. The first driver path
//                              goes to driverPaths[0], later ones to [1].
class UpdateInfoReader {
public:
    // Longer lines cannot be part of a sound file and are skipped whole.
    static constexpr size_t kMaxLineBytes = 4096;

    explicit UpdateInfoReader(UpdateInfo& info);

    void feed(const char* data, size_t size);
    void finish();

    // One line of the file, as the format above says.
    void applyLine(wxString line);

private:
    enum Section { kNone = 0, kFirmware = 1, kProgram = 2, kDriver = 3 };

    void applyBytes(const std::string& bytes);
    void applyKeyValue(const wxString& key, const wxString& value);

    UpdateInfo& info_;
    Section section_ = kNone;
    size_t bomSeen_ = 0;
    bool bomDone_ = false;
    LineSplitter lines_;
};

// Reads a whole update-information text at once.
void readUpdateInfoText(UpdateInfo& info, const char* data, size_t size);
