/*
 * Sends a port's commands through the driver-access object: each call fills a zeroed command
 * buffer, word 0 carrying the opcode and later words the parameters, and the driver writes its
 * reply back into the same buffer. isOpen records whether this object opened the port, so the
 * destructor closes only then, and close also zeroes the port's bus-load entry.
 */
#include "card/CanIntf.h"

#include "capture/DraveloError.h"
#include "card/BusLoadTable.h"
#include "card/CanIntfLocal.h"
#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"

CanIntf::CanIntf(int portIndex) : CanIntf(portIndex, std::make_unique<CanIntfLocal>()) {}

CanIntf::CanIntf(int portIndex, std::unique_ptr<CanIntfGeneric> driverAccess)
    : driver(std::move(driverAccess)), portIndex(portIndex) {
    // When the open throws, the driver object goes with this half-made one.
    driver->open(portIndex);
}

CanIntf::~CanIntf() {
    if (isOpen) {
        try {
            close();
        } catch (...) {  // a destructor passes nothing on
        }
    }
    driver.reset();
}

void CanIntf::setBaud(int index) {
    if (index < 0 || index >= bitRateCount())
        throw DraveloError(10, wxString::Format("Unknown baud rate: %d", index));
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    buffer[0] = commandWord(OPCODE_SET_BAUD, 1);
    // Driver rate codes start at 1: index 2 (500000 bit/s) goes out as 3.
    buffer[1] = static_cast<uint32_t>(index + 1);
    driver->command(buffer);
}

int CanIntf::getBaud() {
    const uint32_t rateCode = queryWord(OPCODE_GET_BAUD, 1);
    // Reverses setBaud's offset: code 3 gives index 2; any code outside 1 to bitRateCount() gives
    // -1.
    if (rateCode >= 1 && rateCode <= static_cast<uint32_t>(bitRateCount()))
        return static_cast<int>(rateCode) - 1;
    return -1;
}

int CanIntf::command(uint32_t* buffer) {
    return driver->command(buffer);
}

int CanIntf::simpleCommand(int opcode) {
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    buffer[0] = static_cast<uint32_t>(opcode) << 16;
    return driver->command(buffer);
}

uint32_t CanIntf::readValue(unsigned valueNumber) {
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    buffer[0] = commandWord(OPCODE_READ_VALUE, 1);
    buffer[1] = valueNumber;
    driver->command(buffer);
    // The reply overwrites the buffer, so word 1 now holds the value rather than the value number.
    return buffer[1];
}

uint32_t CanIntf::queryWord(uint32_t opcode, int resultWord) {
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    buffer[0] = commandWord(opcode);
    driver->command(buffer);
    return buffer[resultWord];
}

void CanIntf::setBusLoad(double percent) {
    setBusLoadEntry(portIndex, percent);
}

void CanIntf::open() {
    if (isOpen) throw DraveloError(10, "Can't open port, already open");
    simpleCommand(OPCODE_OPEN);
    // Set before the port-mode command, so if that command throws, the destructor still closes the
    // port.
    isOpen = true;
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    buffer[0] = commandWord(OPCODE_PORT_MODE, 1);
    buffer[1] = 1;
    driver->command(buffer);
}

void CanIntf::close() {
    simpleCommand(OPCODE_CLOSE);
    isOpen = false;
    // Status polls on other threads read this entry, so a closed port shows 0 load instead of its
    // last value.
    setBusLoad(0.0);
}

void CanIntf::resetCard() {
    simpleCommand(OPCODE_RESET);
}
