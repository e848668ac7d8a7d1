/*
 * Makes frames that follow from their sequence number alone, writes them as log lines, and reads
 * the time stamps back, so a test can tell which frames arrived and in what order.
 */
#include "tests/support/NumberedFrames.h"

#include <gtest/gtest.h>

#include <sstream>

#include "capture/LogLineFormat.h"
#include "capture/LogParserXRB.h"

CanFrame numberedFrame(uint32_t seq) {
    CanFrame f;
    f.setLength(8);
    f.timestamp = seq;
    f.id = 0x180 + seq % 64;
    f.port = static_cast<uint8_t>(seq % 2);
    // Byte i is byte i % 4 of seq, least significant first: seq 0x01020304 gives 04 03 02 01,
    // twice.
    for (int i = 0; i < 8; ++i) f.data[i] = static_cast<uint8_t>(seq >> (i % 4 * 8));
    return f;
}

std::string numberedLines(uint32_t from, uint32_t to) {
    std::string text;
    char line[kMaxLogLineSize];
    for (uint32_t seq = from; seq < to; ++seq)
        text.append(line, formatLogLine(numberedFrame(seq), line));
    return text;
}

std::vector<uint32_t> stampsOf(const std::string& text) {
    std::istringstream lines(text);
    LogParserXRB parser;
    std::vector<uint32_t> stamps;
    for (std::string line; std::getline(lines, line);) {
        CanFrame f;
        EXPECT_TRUE(parser.parse(line, f)) << line;
        stamps.push_back(f.timestamp);
    }
    return stamps;
}
