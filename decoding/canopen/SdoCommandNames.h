#pragma once

// The name of an SDO command specifier (byte 0 >> 5) as the client or the
// server sends it; null for the specifiers without a name (4 and 7).
const char* sdoCommandName(bool clientFrame, int specifier);
