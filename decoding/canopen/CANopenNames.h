#pragma once

#include <cstdint>

// Names of the error register's bits 0-7.
const char* errorRegisterBitName(int bit);

// The name of an NMT command; null for a command that has none (shown as
// "Unknown Service").
const char* nmtCommandName(int command);

// The name of a node state of a node-guarding response (byte 0 & 0x7F);
// null for an invalid state.
const char* nodeStateName(int state);
