#pragma once

#include <wx/string.h>

class UpdateInfoReader;
class TcpConnection;
struct UpdateCheckOptions;

// Sends the GET request for the update-information file over a connected
// connection and hands the body of a successful response to `reader` as it
// arrives, without keeping it. False when the server answers with anything
// but the file, stops sending for longer than the read wait, goes on past the
// total wait or past a size no such file has, or ends the body early.
bool downloadUpdateInfo(TcpConnection& connection, const wxString& host, unsigned short port,
                        const UpdateCheckOptions& options, UpdateInfoReader& reader);
