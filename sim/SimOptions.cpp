/*
 * Parses the simulator's command line into SimOptions and supplies the help text. Each argument is
 * matched in turn against --help, --dir, --cards, --shared-bus and --traffic, and an option's
 * value comes either after '=' or from the next argument. Values are checked as they are read, but
 * card and port numbers are checked against the card count only after the whole line is read, so
 * "--shared-bus 3 --cards 4" is accepted whatever the order.
 */
#include "sim/SimOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "card/DevicePaths.h"

const char* simUsage() {
    return "Usage: queltacan-sim [--dir DIR] [--cards N] [--shared-bus CARD]...\n"
           "                     [--traffic PORT:canopen|PORT:replay:FILE|PORT:flood]... [--help]\n"
           "Plays CAN cards and their driver for Dravelo.\n"
           "  --dir DIR          where the port devices and the control socket are made\n"
           "                     (default $QUELTACAN_DIR, else $XDG_RUNTIME_DIR/queltacan,\n"
           "                     else /tmp/queltacan-<uid>)\n"
           "  --cards N          number of cards, 0 to 128, two ports each (default 1)\n"
           "  --shared-bus CARD  both ports of the card on one bus (default: a bus per port)\n"
           "  --traffic PORT:canopen      a small live CANopen network on the port's bus\n"
           "  --traffic PORT:replay:FILE  a log file replayed with its time stamps\n"
           "  --traffic PORT:flood        back-to-back frames at the bus's full rate,\n"
           "                     identifier 0x100 + PORT, bytes 0-3 a sequence number\n"
           "  --help             this text\n"
           "Prints \"ready\" once every device listens; ends on SIGTERM or SIGINT.\n";
}

namespace {
// A whole decimal number from 0 to max.
bool wholeNumber(const std::string& text, long max, int& out) {
    // Only a leading digit is accepted, so a sign or leading space that strtol would skip is
    // refused.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Trailing text, an overflow reported through errno and any value above max all fail: "12x"
    // stops at 'x', and "300" with max 255 is too big.
    if (*end != '\0' || errno != 0 || n > max) return false;
    out = static_cast<int>(n);
    return true;
}

// PORT:canopen, PORT:replay:FILE or PORT:flood.
bool parseTraffic(const std::string& value, TrafficOption& traffic, std::string& error) {
    // The message is filled in before any check so that every failing return below carries it.
    error = "--traffic needs PORT:canopen, PORT:replay:FILE or PORT:flood, not \"" + value + "\"";
    const size_t colon = value.find(':');
    // The port part must be a whole number up to 255; a value with no colon at all is refused.
    if (colon == std::string::npos || !wholeNumber(value.substr(0, colon), 255, traffic.portIndex))
        return false;
    const std::string kind = value.substr(colon + 1);
    if (kind == "canopen") {
        traffic.kind = TrafficOption::CANOPEN;
    } else if (kind == "flood") {
        traffic.kind = TrafficOption::FLOOD;
    } else if (kind.compare(0, 7, "replay:") == 0 && kind.size() > 7) {
        traffic.kind = TrafficOption::REPLAY;
        traffic.file = kind.substr(7);
    } else {
        return false;
    }
    return true;
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
bool optionValue(int argc, char** argv, int& i, const char* name, std::string& value) {
    const size_t length = std::strlen(name);
    // A matching prefix is not enough: the next character must be '=' or the end, so "--cardsX" is
    // not taken for --cards.
    if (std::strncmp(argv[i], name, length) != 0) return false;
    if (argv[i][length] == '=') {
        value = argv[i] + length + 1;
        return true;
    }
    if (argv[i][length] != '\0') return false;
    // With no argument left, the value is empty and i moves past the end, so the caller's loop
    // ends and its empty-value check reports the error.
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
    // Starting from defaults means nothing from an earlier call survives; the directory falls back
    // to deviceDirectory().
    options = SimOptions();
    options.dir = deviceDirectory();
    for (int i = 1; i < argc; ++i) {
        std::string value;
        // --help only sets a flag and parsing goes on, so a bad option after it still fails.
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
            // An empty value, trailing text, an overflow, a negative number or one above MAX_CARDS
            // fails; 0 cards is allowed.
            if (value.empty() || *end != '\0' || errno != 0 || n < 0 || n > SimOptions::MAX_CARDS) {
                error = "--cards needs a number from 0 to 128";
                return false;
            }
            options.cards = static_cast<int>(n);
        } else if (optionValue(argc, argv, i, "--shared-bus", value)) {
            int card = 0;
            // Card numbers run from 0 to MAX_CARDS - 1 here; the same card given twice is kept
            // twice.
            if (!wholeNumber(value, SimOptions::MAX_CARDS - 1, card)) {
                error = "--shared-bus needs a card number";
                return false;
            }
            options.sharedBusCards.push_back(card);
        } else if (optionValue(argc, argv, i, "--traffic", value)) {
            TrafficOption traffic;
            if (!parseTraffic(value, traffic, error)) return false;
            options.traffic.push_back(traffic);
        } else {
            error = std::string("unknown option ") + argv[i];
            return false;
        }
    }
    // Checked only now because --cards may come after --shared-bus.
    for (int card : options.sharedBusCards) {
        if (card >= options.cards) {
            error = "--shared-bus " + std::to_string(card) + ": no such card";
            return false;
        }
    }
    for (const TrafficOption& traffic : options.traffic) {
        // Each card has two ports, so with 2 cards ports 0-3 exist and 4 fails.
        if (traffic.portIndex >= 2 * options.cards) {
            error = "--traffic " + std::to_string(traffic.portIndex) + ": no such port";
            return false;
        }
    }
    return true;
}
