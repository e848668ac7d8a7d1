#pragma once

#include <wx/string.h>

#include <cstdint>

// Reads a mask or value as typed for a filter element, the way strtol with
// base 0 does on a platform whose long has 32 bits: leading white space, an
// optional sign, then "0x"/"0X" for hexadecimal, a leading 0 for octal, else
// decimal. Valid only when a digit was read, nothing at all follows, and the
// number lies in -2147483648..2147483647; a negative number is taken as its
// 32-bit two's complement ("-1" gives 0xFFFFFFFF). On success the number goes
// to *out when out is given; on failure *out is left alone.
bool parseElementNumber(const wxString& text, uint32_t* out);
