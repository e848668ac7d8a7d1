// The commands of the control socket. Each line is a verb and its words;
// numbers are decimal, 0x hexadecimal or 0 octal. The reply is one line:
// "ok" (with the answer, if any) once the command has taken effect, or
// "error" and a reason.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "capture/Utils.h"
#include "sim/ControlServer.h"
#include "sim/SimFirmware.h"
#include "sim/SimAnalyser.h"
#include "sim/Simulator.h"

namespace {
using Words = std::vector<std::string>;

// Helpers throw this, and runControlCommand turns the reason into an "error" reply.
struct ControlError {
    std::string reason;
};

uint32_t number(const std::string& word) {
    // Signs are refused because strtoull would accept a leading '-' and negate the value.
    if (word.empty() || word[0] == '-' || word[0] == '+') throw ControlError{"bad number " + word};
    errno = 0;
    char* end = nullptr;
    // Base 0 lets "0x10" read as 16 and "010" as 8. "08" fails because parsing stops at '8' and
    // end is then not at the string's end.
    const unsigned long long value = std::strtoull(word.c_str(), &end, 0);
    // errno catches overflow beyond unsigned long long. The limit check then refuses anything
    // above 32 bits.
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull)
        throw ControlError{"bad number " + word};
    return static_cast<uint32_t>(value);
}

SimPort& portArg(Simulator& sim, const std::string& word) {
    const uint32_t n = number(word);
    // Numbers above 0x7FFFFFFF are refused before the cast to int, so they cannot turn negative.
    SimPort* port = n <= 0x7FFFFFFF ? sim.port(static_cast<int>(n)) : nullptr;
    if (!port) throw ControlError{"no port " + word};
    return *port;
}

SimCard& cardArg(Simulator& sim, const std::string& word) {
    const uint32_t n = number(word);
    SimCard* card = n <= 0x7FFFFFFF ? sim.card(static_cast<int>(n)) : nullptr;
    if (!card) throw ControlError{"no card " + word};
    return *card;
}

std::string hex(uint32_t value) {
    char text[16];
    // Always eight digits: 255 becomes "0x000000ff".
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// The words are the verb, the port, the value if the kind takes one, and an optional skip count as
// the last word. Example: "fail 2 5 3" gives value 5 and skip 3, and "hold 2 4" gives skip 4. The
// fault is appended to the port's list.
std::string addFault(Simulator& sim, const Words& w, SimFault::Kind kind, bool withValue) {
    SimFault fault;
    fault.kind = kind;
    if (withValue) fault.value = number(w[2]);
    if (w.size() > (withValue ? 3u : 2u)) fault.skip = number(w.back());
    // The port is looked up after the numbers are parsed, so a bad number is reported before a
    // missing port.
    portArg(sim, w[1]).faults.push_back(fault);
    return "ok";
}

std::string cmdPing(Simulator&, const Words&) {
    return "ok";
}
std::string cmdFail(Simulator& s, const Words& w) {
    // A failure is a non-zero status: a receive completed with a bare status
    // of 0 breaks the driver's contract, and the host would store a frame made
    // of whatever its buffer held.
    if (number(w[2]) == 0) throw ControlError{"fail needs a non-zero status (0 is success)"};
    return addFault(s, w, SimFault::FAIL, true);
}
std::string cmdHold(Simulator& s, const Words& w) {
    return addFault(s, w, SimFault::HOLD, false);
}
std::string cmdAtOnce(Simulator& s, const Words& w) {
    return addFault(s, w, SimFault::AT_ONCE, false);
}
std::string cmdLate(Simulator& s, const Words& w) {
    return addFault(s, w, SimFault::LATE, true);
}
std::string cmdCross(Simulator& s, const Words& w) {
    return addFault(s, w, SimFault::CROSS, false);
}

std::string cmdVanish(Simulator& sim, const Words& w) {
    sim.vanish(portArg(sim, w[1]));
    return "ok";
}

// The number is parsed before the field name is checked, so a bad number wins over an unknown
// field.
std::string cmdCard(Simulator& sim, const Words& w) {
    SimCard& card = cardArg(sim, w[1]);
    const std::string& field = w[2];
    const uint32_t value = number(w[3]);
    if (field == "revision")
        card.revision = value;
    else if (field == "version")
        card.versionWord = value;
    else if (field == "firmware")
        card.firmwareVersion = value;
    else if (field == "driver")
        card.driverVersion = value;
    else if (field == "serial")
        card.serialNumber = value;
    else if (field == "badverify")
        card.firmware.badVerifies = value;
    else if (field.size() == 6 && field.compare(0, 5, "value") == 0 && field[5] >= '1' &&
             field[5] <= '4')
        card.values[field[5] - '0'] = value;
    else
        throw ControlError{"no card field " + field};
    return "ok";
}

std::string cmdFirmware(Simulator& sim, const Words& w) {
    return "ok " + describeFirmware(cardArg(sim, w[1]));
}

std::string cmdPort(Simulator& sim, const Words& w) {
    SimPort& port = portArg(sim, w[1]);
    const std::string& field = w[2];
    const uint32_t value = number(w[3]);
    // Error counters keep the low 8 bits and states the low 2 bits: txerrors 300 stores 44. Any
    // field that is stored leads to portChanged.
    if (field == "txerrors")
        port.txErrors = value & 0xFF;
    else if (field == "rxerrors")
        port.rxErrors = value & 0xFF;
    else if (field == "txstate")
        port.txState = value & 3;
    else if (field == "rxstate")
        port.rxState = value & 3;
    else if (field == "sync")
        port.synchronised = value != 0;
    else if (field == "ratecode")
        port.rateCode = value;
    else
        throw ControlError{"no port field " + field};
    sim.portChanged(port);
    return "ok";
}

std::string cmdRx(Simulator& sim, const Words& w) {
    SimPort& port = portArg(sim, w[1]);
    SimFrame frame;
    // The words are port, flags, identifier, timestamp, then up to eight data bytes.
    frame.flags = number(w[2]);
    frame.id = number(w[3]);
    // "now" takes the current microseconds cut to 32 bits.
    frame.timestamp = w[4] == "now" ? static_cast<uint32_t>(nowMicroseconds()) : number(w[4]);
    if (w.size() > 5 + 8) throw ControlError{"more than 8 data bytes"};
    for (size_t i = 5; i < w.size(); ++i) {
        const uint32_t byte = number(w[i]);
        if (byte > 0xFF) throw ControlError{"bad byte " + w[i]};
        frame.data[i - 5] = static_cast<uint8_t>(byte);
    }
    if (!sim.deliverFrame(port, frame)) throw ControlError{"port " + w[1] + " is not open"};
    return "ok";
}

std::string cmdLastSent(Simulator& sim, const Words& w) {
    SimPort& port = portArg(sim, w[1]);
    if (!port.hasLastSent) return "ok none";
    std::string reply = "ok";
    // Each word of the last sent message is shown in hex.
    for (uint32_t word : port.lastSent) reply += " " + hex(word);
    return reply;
}

std::string cmdShow(Simulator& sim, const Words& w) {
    SimPort& port = portArg(sim, w[1]);
    std::ostringstream out;
    out << "ok open=" << (port.open ? 1 : 0) << " ratecode=" << port.rateCode
        << " mode=" << port.portMode << " handles=" << sim.handleCount(port)
        << " pending=" << sim.pendingCount(port) << " requests=" << port.requestCount
        << " queued=" << port.received.size() << " overruns=" << port.overruns
        << " received=" << port.receivedCount << " onbus=" << port.onBus
        << " lastin=" << port.lastBytesIn << " status=" << hex(port.statusWord())
        << " faults=" << port.faults.size();
    return out.str();
}

// A line whose word count falls outside minWords to maxWords is refused before run is called.
struct ControlVerb {
    const char* name;
    size_t minWords;  // including the verb
    size_t maxWords;
    std::string (*run)(Simulator&, const Words&);
};

// clang-format off
const ControlVerb kVerbs[] = {
    {"ping", 1, 1, cmdPing},
    {"fail", 3, 4, cmdFail},
    {"hold", 2, 3, cmdHold},
    {"atonce", 2, 3, cmdAtOnce},
    {"late", 3, 4, cmdLate},
    {"cross", 2, 3, cmdCross},
    {"vanish", 2, 2, cmdVanish},
    {"card", 4, 4, cmdCard},
    {"port", 4, 4, cmdPort},
    {"analyser", 2, 4, analyserControl},
    {"rx", 5, 13, cmdRx},
    {"lastsent", 2, 2, cmdLastSent},
    {"show", 2, 2, cmdShow},
    {"firmware", 2, 2, cmdFirmware},
};
// clang-format on
}  // namespace

std::string runControlCommand(Simulator& sim, const std::string& line) {
    Words words;
    std::istringstream in(line);
    // Words are split on any whitespace, so repeated spaces and tabs do not matter.
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return "error empty command";
    for (const ControlVerb& verb : kVerbs) {
        if (words[0] != verb.name) continue;
        // Example: "fail 2" has two words, fewer than three, so it gets the wrong-number error.
        if (words.size() < verb.minWords || words.size() > verb.maxWords)
            return "error wrong number of words for " + words[0];
        try {
            return verb.run(sim, words);
        } catch (const ControlError& e) {
            return "error " + e.reason;
        }
    }
    return "error unknown command " + words[0];
}
