#pragma once

// Constant texts of the CIP codes that DeviceNet messages carry. The tables
// themselves are data in CipTables.cpp.

// Name of an object class; "Unknown" for classes without one.
const char* cipClassName(int classId);
// Name of a service code; "Unknown" for codes without one (0 included).
const char* cipServiceName(int service);
// Text of a general status, or null where the decoder shows the code instead.
const char* cipGeneralStatusText(int general);
// Text of a whole status word (general status in the low byte, additional
// code in the high byte) that has a text of its own, or null.
const char* cipWholeStatusText(int code);
// Name of one bit (0-7) of the allocation-choice byte.
const char* allocationChoiceBitName(int bit);
