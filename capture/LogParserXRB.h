#pragma once

#include "capture/LogParser.h"

// The parser of the log lines that LogProducer writes and a few variations:
//
//   [TIME] KIND[PORT][.R|.X]: [ID [- [B0 ... B7]]]
//
// TIME, PORT, ID and the bytes are C numbers (0x hexadecimal, leading 0
// octal, else decimal; a leading '-' number is taken as unsigned 32-bit), at
// most 32 bits wide. KIND is CAN (data), RTR (remote request) or ERROR.
//   "     1234 CAN1: 0x00000181 - 0x01 0x02 "   data frame, two bytes
//   "5 RTR2: 0x7FF"                              remote request on port 2
//   "5 ERROR3:"                                  error frame on port 3
//   "CAN: 0x10 -"                                time 0, port 0, no bytes
// A data frame needs the dash; only an error frame may end after KIND, and
// only a remote request or an error frame after ID. Only the first 299
// characters of a line count, and a NUL byte ends it. Every accepted frame
// is built from its line alone: bytes past its length, and an identifier the
// line does not carry, are 0.
class LogParserXRB : public LogParser {
public:
    static constexpr size_t kMaxLineLength = 299;

    bool parse(std::string_view line, CanFrame& frame) const override;
};
