#pragma once

#include <wx/string.h>

#include <functional>

class wxIPV4address;

// The maker's update server. A name under the reserved ".invalid" domain
// reaches nobody by accident; the real server name replaces it here.
extern const char* const kUpdateServerHost;
constexpr unsigned short kUpdateServerPort = 80;  // the "http" service
extern const char* const kUpdateInfoPath;

// Turns a host name into an address; false when it cannot be resolved.
using HostResolver = std::function<bool(wxIPV4address& address, const wxString& host)>;

// The system's resolver, except that names under ".invalid" fail at once
// without a query leaving the machine.
bool resolveHostName(wxIPV4address& address, const wxString& host);

// How long the check may block the thread that runs it, and how it resolves
// the host name (tests put their own resolver here so no name query is sent).
struct UpdateCheckOptions {
    HostResolver resolve = resolveHostName;
    int connectWaitSeconds = 5;
    int readWaitSeconds = 5;    // a server that stops sending is given up after this
    int totalWaitSeconds = 30;  // a server that trickles bytes is given up after this
};

// Error texts of the steps of the fetch.
extern const char* const kErrorHostLookup;
extern const char* const kErrorService;
extern const char* const kErrorConnect;
extern const char* const kErrorLoad;

// The latest firmware, driver and program versions with their download paths,
// as the update-information file on the maker's server gives them.
class UpdateInfo {
public:
    // The step of the fetch that failed, or empty.
    wxString error;
    // Packed versions (see parseVersion); -1 until the file gives one.
    int firmwareVersion = -1;
    int driverVersion = -1;
    int programVersion = -1;
    wxString firmwarePath;
    wxString programPath;
    wxString driverPaths[2];

    // Fetches the update-information file over HTTP and reads it into this
    // record. True when the file was read to its end; false with `error` set
    // when a step failed, and then nothing else of the record has changed.
    // Blocks the calling thread within the limits of `options`.
    bool checkForUpdate(const wxString& host = kUpdateServerHost,
                        unsigned short port = kUpdateServerPort,
                        const UpdateCheckOptions& options = UpdateCheckOptions());
};
