/*
 * Maps device names and card and port numbers to socket paths under a single device directory,
 * which is taken from the environment, with a per-user fallback under /tmp.
 */
#include "card/DevicePaths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char kNamespacePrefix[] = "\\\\.\\";
}

std::string deviceDirectory() {
    const char* dir = std::getenv("QUELTACAN_DIR");
    if (dir && *dir) return dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/queltacan";
    return "/tmp/queltacan-" + std::to_string(getuid());
}

std::string devicePathFromName(const std::string& dir, const char* name) {
    const size_t prefixLength = sizeof(kNamespacePrefix) - 1;
    // A null name, or one without the namespace prefix, gives an empty path, which open reports as
    // ENOENT.
    if (!name || std::strncmp(name, kNamespacePrefix, prefixLength) != 0) return "";
    std::string rest(name + prefixLength);
    if (rest.empty()) return "";
    for (char& c : rest) {
        // Only the namespace's own separator leads into a subfolder: a name
        // cannot climb out of the device directory.
        if (c == '/') return "";
        if (c == '\\') c = '/';
    }
    // Any "..", even inside a longer part such as "a..b", is refused.
    if (rest.find("..") != std::string::npos) return "";
    return dir + "/" + rest;
}

std::string devicePath(const std::string& dir, int card, int port) {
    char name[64];
    // Card 3 and port 1 give "/queltacan03/1", appended to dir.
    std::snprintf(name, sizeof name, "/queltacan%02d/%d", card, port);
    return dir + name;
}

std::string controlSocketPath(const std::string& dir) {
    return dir + "/control";
}
