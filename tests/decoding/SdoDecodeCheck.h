#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoding/ParsedMessage.h"
#include "decoding/canopen/CANopenParser.h"
#include "tests/decoding/CANopenTestSupport.h"

struct SdoDecodeCase {
    const char* name;
    CanFrame frame;
    std::string summary;
    uint32_t flagsAdded;
    canopen_test::Lines detail;
};

// Decodes the frame as the list does (summary of a copy) and as the detail
// view does (a parsed message of another copy); both must give the summary
// and the flag bits, and the detail its lines.
inline void checkSdoDecode(CANopenParser& parser, const SdoDecodeCase& c) {
    SCOPED_TRACE(c.name);
    CanFrame listCopy = c.frame;
    EXPECT_EQ(parser.summary(listCopy).ToStdString(), c.summary);
    EXPECT_EQ(listCopy.flags, c.frame.flags | c.flagsAdded);

    CanFrame detailCopy = c.frame;
    ParsedMessage msg(detailCopy);
    EXPECT_EQ(parser.parse(detailCopy, &msg).ToStdString(), c.summary);
    EXPECT_EQ(detailCopy.flags, c.frame.flags | c.flagsAdded);
    const canopen_test::Lines lines = canopen_test::fragments(msg);
    EXPECT_EQ(lines.size(), c.detail.size());
    for (size_t i = 0; i < lines.size() && i < c.detail.size(); ++i)
        EXPECT_EQ(lines[i], c.detail[i]) << "line " << i;
}

inline void checkSdoCases(CANopenParser& parser, const std::vector<SdoDecodeCase>& cases) {
    for (const SdoDecodeCase& c : cases) checkSdoDecode(parser, c);
}
