#pragma once

#include <string>

// Where the driver's devices live on this platform. A device named
// "\\.\queltacanCC\P" is the Unix-domain socket DIR/queltacanCC/P, where DIR is
// $QUELTACAN_DIR, else $XDG_RUNTIME_DIR/queltacan, else /tmp/queltacan-<uid>.
std::string deviceDirectory();

// The socket path of a device name in the device namespace ("\\.\" prefix),
// under dir; empty for any other name.
std::string devicePathFromName(const std::string& dir, const char* name);

// The socket path of one port device, as the driver creates it.
std::string devicePath(const std::string& dir, int card, int port);

// The driver's control socket.
std::string controlSocketPath(const std::string& dir);
