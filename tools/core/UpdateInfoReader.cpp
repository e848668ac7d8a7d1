/*
 * Turns arriving bytes into UpdateInfo fields. feed strips a leading byte-order mark and passes
 * the rest to the LineSplitter. The splitter calls applyBytes for each line, which converts the
 * bytes to text for applyLine. applyLine either picks the section or splits a key from its value,
 * and applyKeyValue stores the value in the field of the current section. section_ carries from
 * line to line, so the order of lines decides where each value goes.
 */
#include "tools/core/UpdateInfoReader.h"

#include "tools/core/ParseVersion.h"
#include "tools/core/UpdateInfo.h"

UpdateInfoReader::UpdateInfoReader(UpdateInfo& info)
    : info_(info), lines_(kMaxLineBytes, [this](const std::string& bytes) { applyBytes(bytes); }) {}

namespace {
const char kBom[] = "\xEF\xBB\xBF";  // UTF-8 byte-order mark
constexpr size_t kBomBytes = 3;
}  // namespace

void UpdateInfoReader::feed(const char* data, size_t size) {
    // A byte-order mark at the start is not part of the first line; it may
    // arrive split over several pieces.
    while (!bomDone_ && size > 0) {
        // On a mismatch, the mark bytes swallowed so far were real text, so they are passed on
        // ahead of the current byte.
        if (data[0] != kBom[bomSeen_]) {
            lines_.feed(kBom, bomSeen_);
            bomDone_ = true;
            break;
        }
        ++data;
        --size;
        bomDone_ = (++bomSeen_ == kBomBytes);
    }
    lines_.feed(data, size);
}

void UpdateInfoReader::finish() {
    // A stream that ends partway through the mark still delivers the bytes matched so far.
    if (!bomDone_) lines_.feed(kBom, bomSeen_);
    bomDone_ = true;
    lines_.finish();
}

void UpdateInfoReader::applyBytes(const std::string& bytes) {
    // UTF-8 where the bytes are valid UTF-8, else one character per byte.
    wxString line = wxString::FromUTF8(bytes.data(), bytes.size());
    // An empty result from non-empty bytes marks invalid UTF-8, and the bytes are then read as
    // Latin-1.
    if (line.empty() && !bytes.empty())
        line = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    applyLine(line);
}

void UpdateInfoReader::applyLine(wxString line) {
    line.Trim(true).Trim(false);
    if (line.empty() || line[0] == '#') return;

    // Matches takes '*' as a wildcard, so any line starting with '[' and ending with ']' picks a
    // section.
    if (line.Matches("[*]")) {
        const wxString name = line.Mid(1, line.length() - 2).Trim(true).Trim(false);
        if (name.CmpNoCase("Firmware") == 0)
            section_ = kFirmware;
        else if (name.CmpNoCase("Dravelo_Win") == 0)
            section_ = kProgram;
        else if (name.CmpNoCase("Driver_Win") == 0)
            section_ = kDriver;
        else
            section_ = kNone;
        return;
    }
    if (section_ == kNone) return;

    line.Replace("\t", " ");
    const size_t space = line.find(' ');
    if (space == wxString::npos) {
        applyKeyValue(line, wxString());
        return;
    }
    wxString value = line.substr(space + 1);
    const size_t start = value.find_first_not_of(' ');
    value = (start == wxString::npos) ? wxString() : value.substr(start);
    applyKeyValue(line.substr(0, space), value);
}

void UpdateInfoReader::applyKeyValue(const wxString& key, const wxString& value) {
    if (key.CmpNoCase("Version") == 0) {
        // Indexed by section_, whose values 0 to 3 line up with these entries; index 0 is null, so
        // kNone stores nothing.
        int* const field[] = {nullptr, &info_.firmwareVersion, &info_.programVersion,
                              &info_.driverVersion};
        if (field[section_]) *field[section_] = parseVersion(value);
    } else if (key.CmpNoCase("Path") == 0) {
        // The slot depends on whether driverPaths[0] is still empty, so a third driver Path
        // overwrites [1].
        wxString* const driverPath = &info_.driverPaths[info_.driverPaths[0].empty() ? 0 : 1];
        wxString* const field[] = {nullptr, &info_.firmwarePath, &info_.programPath, driverPath};
        if (field[section_]) *field[section_] = value;
    }
}

void readUpdateInfoText(UpdateInfo& info, const char* data, size_t size) {
    UpdateInfoReader reader(info);
    reader.feed(data, size);
    reader.finish();
}
