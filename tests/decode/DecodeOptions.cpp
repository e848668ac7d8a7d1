/*
 * Turns the decode tool's arguments into DecodeOptions in one pass. Each argument is a file, a
 * flag, or an option whose value comes after "=" in the same argument or from the next argument,
 * which the loop then skips. After the pass, the capture and file options are checked against each
 * other. A rejection prints the message and the usage text on standard error and returns exit
 * status 2; good arguments return 0.
 */
#include "tests/decode/DecodeOptions.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: dravelo-decode [--mode raw|canopen|devicenet] [--detail] [--related] [--delta]\n"
    "                      [--element MASK:VALUE]... [--filter EXPR] FILE...\n"
    "       dravelo-decode [options] --capture PORT[:BITRATEINDEX]... --seconds S\n";

// The argument is printed right after the message, so callers pass an empty string when there is
// none.
int usageError(const char* what, const char* arg) {
    std::fprintf(stderr, "dravelo-decode: %s%s\n%s", what, arg, kUsage);
    return 2;
}

// Matches without regard to case, so "CANopen" gives 2; when nothing matches, mode keeps its
// value.
bool modeFromText(const char* text, int& mode) {
    if (strcasecmp(text, "raw") == 0)
        mode = 1;
    else if (strcasecmp(text, "canopen") == 0)
        mode = 2;
    else if (strcasecmp(text, "devicenet") == 0)
        mode = 3;
    else
        return false;
    return true;
}

// "--name value" or "--name=value"; i moves past what was used.
bool optionValue(int argc, char** argv, int& i, const char* name, const char*& value) {
    const size_t n = std::strlen(name);
    if (std::strncmp(argv[i], name, n) != 0) return false;
    if (argv[i][n] == '=') {
        value = argv[i] + n + 1;
        return true;
    }
    // A name that only begins the argument, such as "--modes", fails here and ends up reported as
    // an unknown option.
    if (argv[i][n] != '\0') return false;
    // As the last argument the option gets a null value, which callers report. Otherwise the next
    // argument is taken even when it starts with "-".
    value = i + 1 < argc ? argv[++i] : nullptr;
    return true;
}

// A whole number in the int range, with an optional sign.
bool intValue(const char* text, int& out) {
    // strtol sets errno only on failure, so it is cleared first. Out-of-range text such as
    // "99999999999" is refused, and empty text or "12x" fails the end checks.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < INT_MIN || n > INT_MAX) return false;
    out = static_cast<int>(n);
    return true;
}

// PORT or PORT:BITRATEINDEX. The card layer judges the numbers themselves,
// so that a bad one gets the program's own message.
bool capturePort(const char* text, DecodeOptions::CapturePort& port) {
    std::string portText(text);
    const size_t colon = portText.find(':');
    port.bitRateIndex = 0;
    if (colon != std::string::npos) {
        // "1:5" gives port 1 and index 5. The text after the first colon must be a whole number,
        // so "1:" and "1:2:3" fail.
        if (!intValue(portText.c_str() + colon + 1, port.bitRateIndex)) return false;
        portText.resize(colon);
    }
    return intValue(portText.c_str(), port.portIndex);
}

bool secondsValue(const char* text, double& seconds) {
    errno = 0;
    char* end = nullptr;
    seconds = std::strtod(text, &end);
    // strtod also takes forms such as "1e3". A NaN fails both comparisons, so it is refused.
    return end != text && *end == '\0' && errno == 0 && seconds >= 0 && seconds <= 86400;
}

}  // namespace

int parseDecodeOptions(int argc, char** argv, DecodeOptions& options) {
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        // After "--" every argument is a file, and a lone "-" is a file name too.
        if (onlyFiles || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            options.files.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            onlyFiles = true;
        } else if (std::strcmp(arg, "--detail") == 0) {
            options.detail = true;
        } else if (std::strcmp(arg, "--related") == 0) {
            options.related = true;
        } else if (std::strcmp(arg, "--delta") == 0) {
            options.delta = true;
        } else if (optionValue(argc, argv, i, "--mode", value)) {
            if (!value) return usageError("--mode needs a value", "");
            if (!modeFromText(value, options.mode)) return usageError("unknown mode: ", value);
        } else if (optionValue(argc, argv, i, "--capture", value)) {
            DecodeOptions::CapturePort port;
            if (!value || !capturePort(value, port))
                return usageError("--capture needs PORT or PORT:BITRATEINDEX", "");
            options.capture.push_back(port);
        } else if (optionValue(argc, argv, i, "--seconds", value)) {
            // A bad value returns at once, though options.seconds may already hold the parsed
            // number.
            if (!value || !secondsValue(value, options.seconds))
                return usageError("--seconds needs a number of seconds from 0 to 86400", "");
        } else if (optionValue(argc, argv, i, "--element", value)) {
            if (!value) return usageError("--element needs a value", "");
            // Repeated elements are all kept in order, while the other value options keep only the
            // last one given.
            options.elements.push_back(value);
        } else if (optionValue(argc, argv, i, "--filter", value)) {
            if (!value) return usageError("--filter needs a value", "");
            options.hasFilter = true;
            options.filter = value;
        } else {
            return usageError("unknown option: ", arg);
        }
    }
    // seconds starts at -1, so a negative value here means --seconds was not given.
    if (!options.capture.empty()) {
        if (!options.files.empty()) return usageError("--capture takes no log files", "");
        if (options.seconds < 0) return usageError("--capture needs --seconds", "");
        return 0;
    }
    if (options.seconds >= 0) return usageError("--seconds goes with --capture", "");
    if (options.files.empty()) return usageError("no log file given", "");
    return 0;
}
