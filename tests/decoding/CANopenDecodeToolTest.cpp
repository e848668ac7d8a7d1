// The real traces and the CANopen example log through the decode test tool
// in CANopen mode: it runs to the end without a line in the error log, and
// the related-message groups it prints for guarding frames are exactly
// those the linking rule gives, worked out here from the frames alone: a
// group starts at a request, at a data frame that follows a data frame of
// the same node, or at the node's first guarding frame, and holds the
// node's guarding frames up to the next start.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/decoding/DecodeToolOutput.h"
#include "tests/decoding/TraceFile.h"
#include "tests/support/TestData.h"

namespace {

bool isGuarding(const CanFrame& f) { return (f.id & 0x3FFFFF80) == 0x700 && (f.id & 0x7F) != 0; }

bool isSdo(const CanFrame& f) {
    const uint32_t fc = f.id & 0x3FFFFF80;
    return (fc == 0x580 || fc == 0x600) && (f.id & 0x7F) != 0;
}

class DecodeToolTrace : public ::testing::TestWithParam<std::string> {};

TEST_P(DecodeToolTrace, GuardingGroupsFollowTheLinkingRule) {
    SKIP_WITHOUT_TESTDATA_FOR(GetParam());
    const std::vector<CanFrame> frames = readTraceFile(GetParam());
    const DecodeToolRun tool = decodeWithTool(GetParam());
    ASSERT_EQ(tool.status, 0) << tool.err;
    EXPECT_EQ(tool.err, "");
    ASSERT_EQ(tool.rows.size(), frames.size());

    // The expected group of every guarding frame, from the frames alone.
    std::map<int, int> lastOfNode;  // port * 128 + node -> index
    std::map<int, std::vector<int>> groups;  // group start -> members
    std::vector<int> groupOf(frames.size(), -1);
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const CanFrame& f = frames[i];
        ASSERT_EQ(tool.rows[i].index, i);
        if (!isGuarding(f)) {
            if (!isSdo(f)) {
                EXPECT_EQ(tool.rows[i].related, std::vector<int>{i}) << i;
            }
            continue;
        }
        const int key = f.port * 128 + static_cast<int>(f.id & 0x7F);
        const auto last = lastOfNode.find(key);
        const bool first = last == lastOfNode.end();
        const bool start = first || f.type() == FRAME_REMOTE ||
                           frames[last->second].type() == FRAME_DATA;
        groupOf[i] = start ? i : groupOf[last->second];
        groups[groupOf[i]].push_back(i);
        lastOfNode[key] = i;
    }
    int guarding = 0;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        if (groupOf[i] < 0) continue;
        ++guarding;
        EXPECT_EQ(tool.rows[i].related, groups[groupOf[i]]) << "row " << i;
    }
    RecordProperty("guarding_frames", guarding);
    RecordProperty("guarding_groups", static_cast<int>(groups.size()));
}

const std::string kTraces = testdata::realTraces();

INSTANTIATE_TEST_SUITE_P(
    Logs, DecodeToolTrace,
    ::testing::Values(DRAVELO_SOURCE_DIR "/samples/canopen_example.log",
                      kTraces + "real_pcan3_canopen_45k.log", kTraces + "real_pcan1_canopen.log",
                      kTraces + "real_pcan2_canopen_guarding.log",
                      kTraces + "real_ixxat1_canopen.log",
                      kTraces + "real_canopendemo_sdo_block_interleaved.log",
                      kTraces + "real_issue486_sdo_garbage.log"));

}  // namespace
