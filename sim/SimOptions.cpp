#include "sim/SimOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "card/DevicePaths.h"

const char* simUsage() {
    return "Usage: queltacan-sim [--dir DIR] [--cards N] [--help]\n"
           "Plays CAN cards and their driver for Dravelo.\n"
           "  --dir DIR   where the port devices and the control socket are made\n"
           "              (default $QUELTACAN_DIR, else $XDG_RUNTIME_DIR/queltacan,\n"
           "              else /tmp/queltacan-<uid>)\n"
           "  --cards N   number of cards, 0 to 128, two ports each (default 1)\n"
           "  --help      this text\n"
           "Prints \"ready\" once every device listens; ends on SIGTERM or SIGINT.\n";
}

namespace {
// The value of an option given as "--name VALUE" or "--name=VALUE".
bool optionValue(int argc, char** argv, int& i, const char* name, std::string& value) {
    const size_t length = std::strlen(name);
    if (std::strncmp(argv[i], name, length) != 0) return false;
    if (argv[i][length] == '=') {
        value = argv[i] + length + 1;
        return true;
    }
    if (argv[i][length] != '\0') return false;
    if (i + 1 >= argc) {
        value.clear();
        ++i;
        return true;
    }
    value = argv[++i];
    return true;
}
}  // namespace

bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error) {
    options = SimOptions();
    options.dir = deviceDirectory();
    for (int i = 1; i < argc; ++i) {
        std::string value;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            options.help = true;
        } else if (optionValue(argc, argv, i, "--dir", value)) {
            if (value.empty()) {
                error = "--dir needs a directory";
                return false;
            }
            options.dir = value;
        } else if (optionValue(argc, argv, i, "--cards", value)) {
            errno = 0;
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || errno != 0 || n < 0 || n > SimOptions::MAX_CARDS) {
                error = "--cards needs a number from 0 to 128";
                return false;
            }
            options.cards = static_cast<int>(n);
        } else {
            error = std::string("unknown option ") + argv[i];
            return false;
        }
    }
    return true;
}
