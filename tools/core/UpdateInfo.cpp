#include "tools/core/UpdateInfo.h"

#include <wx/sckaddr.h>

#include "tools/core/TcpConnection.h"
#include "tools/core/UpdateDownload.h"
#include "tools/core/UpdateInfoReader.h"

const char* const kUpdateServerHost = "update.quelta.invalid";
const char* const kUpdateInfoPath = "/motion/downloads/AutoUpdate/Dravelo_Update_Info.txt";

const char* const kErrorHostLookup = "Hostname lookup failed";
const char* const kErrorService = "Failed to set service";
const char* const kErrorConnect = "Failed to connect to host";
const char* const kErrorLoad = "Failed to load update info from host";

bool resolveHostName(wxIPV4address& address, const wxString& host) {
    // Reserved names never resolve; asking a name server about them would
    // only send a query off the machine for nothing.
    wxString name = host.Lower();
    if (name.EndsWith(".")) name.RemoveLast();
    if (name == "invalid" || name.EndsWith(".invalid")) return false;
    return address.Hostname(host);
}

bool UpdateInfo::checkForUpdate(const wxString& host, unsigned short port,
                                const UpdateCheckOptions& options) {
    auto fail = [this](const char* text) {
        error = text;
        return false;
    };
    wxIPV4address address;
    if (!options.resolve || !options.resolve(address, host)) return fail(kErrorHostLookup);
    if (!address.Service(port)) return fail(kErrorService);

    // The check runs on the thread that draws the windows: a connection that
    // is not made at once is waited for, but not for long.
    TcpConnection connection;
    if (!connection.connect(address, options.connectWaitSeconds * 1000)) return fail(kErrorConnect);

    // Read into a copy, so that a download that fails halfway changes nothing.
    UpdateInfo fetched = *this;
    UpdateInfoReader reader(fetched);
    const bool loaded = downloadUpdateInfo(connection, host, port, options, reader);
    connection.close();
    if (!loaded) return fail(kErrorLoad);
    fetched.error.clear();
    *this = fetched;
    return true;
}
