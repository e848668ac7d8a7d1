// The card's answers to its commands, one handler per opcode. Commands are
// accepted on any handle, whether or not its port is open.
#include "sim/CardCommands.h"

#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"
#include "sim/SimFirmware.h"
#include "sim/SimAnalyser.h"
#include "sim/Simulator.h"

namespace {
using Handler = uint32_t (*)(CommandCall&);

// A command is rejected when it sets modifier bits outside this mask or gives a parameter count
// outside minParams to maxParams.
struct CommandEntry {
    uint32_t opcode;
    uint32_t modifiers;  // modifier bits (of bits 6-15) the command accepts
    uint32_t minParams;  // parameter words it takes
    uint32_t maxParams;
    Handler handler;
};

uint32_t openPort(CommandCall& c) {
    // A second open on an already open port is refused. The port is not reopened for the new
    // connection.
    if (c.port.open) return DRIVER_PORT_OPEN;
    c.sim.openPort(c.port, c.connection);
    return DRIVER_OK;
}

uint32_t closePort(CommandCall& c) {
    if (!c.port.open) return DRIVER_PORT_CLOSED;
    c.sim.closePort(c.port);
    return DRIVER_OK;
}

uint32_t setBaud(CommandCall& c) {
    // Only rate codes 1 to 8 are stored, and the simulator is then told the port changed.
    if (c.params[0] < 1 || c.params[0] > 8) return DRIVER_BAD_PARAMETER;
    c.port.rateCode = c.params[0];
    c.sim.portChanged(c.port);
    return DRIVER_OK;
}

uint32_t getBaud(CommandCall& c) {
    c.result(c.port.rateCode);
    return DRIVER_OK;
}

uint32_t cardInfo(CommandCall& c) {
    c.result(c.card.revision);
    c.result(c.card.versionWord);
    c.result(c.card.firmwareVersion);
    return DRIVER_OK;
}

uint32_t readValue(CommandCall& c) {
    const uint32_t number = c.params[0];
    // The serial number is tested before the range test, so its code wins even if it falls inside
    // the range of the indexed values.
    if (number == VALUE_SERIAL_NUMBER)
        c.result(c.card.serialNumber);
    else if (number <= VALUE_4)
        c.result(c.card.values[number]);
    else if (number == VALUE_PORT_STATUS)
        c.result(c.port.statusWord());
    else
        return DRIVER_BAD_PARAMETER;
    return DRIVER_OK;
}

uint32_t portMode(CommandCall& c) {
    // Only modes 0 and 1 are accepted.
    if (c.params[0] > 1) return DRIVER_BAD_PARAMETER;
    c.port.portMode = c.params[0];
    return DRIVER_OK;
}

uint32_t driverVersion(CommandCall& c) {
    c.result(c.card.driverVersion);
    return DRIVER_OK;
}

uint32_t resetCard(CommandCall& c) {
    // The download state is finished before the card itself is reset.
    simFinishDownload(c.card);
    c.sim.resetCard(c.card);
    return DRIVER_OK;
}

// clang-format off
const CommandEntry kCommands[] = {
    {OPCODE_OPEN, 0, 0, 0, openPort},
    {OPCODE_CLOSE, 0, 0, 0, closePort},
    {OPCODE_SET_BAUD, 0, 1, 1, setBaud},
    {OPCODE_GET_BAUD, 0, 0, 0, getBaud},
    {OPCODE_CARD_INFO, 0, 0, 0, cardInfo},
    {OPCODE_ERASE, 0, 1, 1, simEraseImage},
    {OPCODE_UPLOAD, COMMAND_MODIFIER_VERIFY, 1, 63, simWriteImage},
    {OPCODE_DOWNLOAD_MODE, 0, 1, 1, simEnterDownloadMode},
    {OPCODE_READ_VALUE, 0, 1, 1, readValue},
    {OPCODE_BUS_CAPTURE, 0, 1, 1, busCaptureCommand},
    {OPCODE_PORT_MODE, 0, 1, 1, portMode},
    {OPCODE_DRIVER_VERSION, 0, 0, 0, driverVersion},
    {OPCODE_RESET, 0, 0, 0, resetCard},
};
// clang-format on
}  // namespace

uint32_t executeCardCommand(CommandCall& call) {
    // The first entry with a matching opcode decides the outcome. Example: SET_BAUD with two
    // parameters returns DRIVER_BAD_PARAMETER, and an opcode missing from the table returns
    // DRIVER_BAD_COMMAND.
    for (const CommandEntry& entry : kCommands) {
        if (entry.opcode != call.opcode) continue;
        if ((call.modifier & ~entry.modifiers) != 0 || call.paramCount < entry.minParams ||
            call.paramCount > entry.maxParams)
            return DRIVER_BAD_PARAMETER;
        return entry.handler(call);
    }
    return DRIVER_BAD_COMMAND;
}
