#pragma once

#include <wx/string.h>

#include <cstdint>

struct CanFrame;

// The text shown after an SDO abort code, with its leading blank and
// parentheses, or null for a code that the table does not hold.
const char* sdoAbortCodeText(uint32_t code);

// "0x%08x" of the abort code in bytes 4-7, followed by its text when known.
wxString sdoAbortText(const CanFrame& frame);
