#pragma once

#include <cstdint>

// The text shown after an SDO abort code, with its leading blank and
// parentheses, or null for a code that the table does not hold.
const char* sdoAbortCodeText(uint32_t code);
