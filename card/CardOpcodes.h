#pragma once

#include <cstdint>

// Opcodes of the card's commands (bits 16-31 of the command word).
enum CardOpcode : uint32_t {
    OPCODE_OPEN = 0x1,
    OPCODE_CLOSE = 0x2,
    OPCODE_SET_BAUD = 0x3,
    OPCODE_GET_BAUD = 0x4,
    OPCODE_CARD_INFO = 0x5,
    OPCODE_ERASE = 0x6,
    OPCODE_UPLOAD = 0x7,
    OPCODE_DOWNLOAD_MODE = 0x8,
    OPCODE_READ_VALUE = 0xA,
    OPCODE_BUS_CAPTURE = 0xC,
    OPCODE_PORT_MODE = 0xFC,
    OPCODE_DRIVER_VERSION = 0xFE,
    OPCODE_RESET = 0xFF,
};

// The command word of an opcode with its parameter count (0-63).
constexpr uint32_t commandWord(uint32_t opcode, uint32_t parameterCount = 0) {
    return (opcode << 16) + parameterCount;
}

// Value numbers of OPCODE_READ_VALUE.
enum CardValue : uint32_t {
    VALUE_SERIAL_NUMBER = 0,
    VALUE_1 = 1,
    VALUE_2 = 2,
    VALUE_3 = 3,
    VALUE_4 = 4,
    VALUE_PORT_STATUS = 5,
};

// The card reports no serial number.
constexpr uint32_t SERIAL_NUMBER_NONE = 0xFFFFFFFF;

// Port status word (VALUE_PORT_STATUS).
constexpr uint32_t PORT_STATUS_TX_COUNTER_MASK = 0xFF;
constexpr int PORT_STATUS_RX_COUNTER_SHIFT = 8;
constexpr uint32_t PORT_STATUS_CLOSED = 1u << 16;
constexpr uint32_t PORT_STATUS_SYNCHRONISED = 1u << 17;
constexpr int PORT_STATUS_TX_STATE_SHIFT = 18;
constexpr int PORT_STATUS_RX_STATE_SHIFT = 20;

// Firmware older than this cannot report the port status word.
constexpr uint32_t FIRMWARE_WITH_PORT_STATUS = 0x200;
