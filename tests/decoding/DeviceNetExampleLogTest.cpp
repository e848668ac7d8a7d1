// The DeviceNet example log through the decode tool in DeviceNet mode with
// detail: a subset of rows worked out by hand, and the whole output against
// the kept copy (a regression guard only: it was made by the code under test).
//
// After a deliberate change of the decoder or the sample, renew the copy with
//   build/dravelo-decode --mode devicenet --detail samples/devicenet_example.log
// written to tests/decoding/golden/devicenet_example_detail.txt.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// Path of the built decode tool, run as a separate program for the whole suite.
const std::string kTool = DRAVELO_BINARY_DIR "/dravelo-decode";
const std::string kSample = DRAVELO_SOURCE_DIR "/samples/devicenet_example.log";
const std::string kGolden =
    DRAVELO_SOURCE_DIR "/tests/decoding/golden/devicenet_example_detail.txt";

// All tests share one run of the tool: each test only searches its captured output, so the sample
// log is decoded once per suite.
class DeviceNetExampleLog : public testing::Test {
protected:
    // Runs before the first test; the exit status and standard error are checked only in
    // RunsCleanly, so a failed run still lets the other tests report which blocks are missing.
    static void SetUpTestSuite() {
        result = new ProgramResult(runProgram(kTool, {"--mode", "devicenet", "--detail", kSample}));
    }
    // Frees the shared run and resets the pointer so a later setup of the suite starts from null.
    static void TearDownTestSuite() {
        delete result;
        result = nullptr;
    }
    // The block must start a line of the output; each block ends with the
    // start of the next row, so that no line is missing or extra.
    static void expectBlock(const std::string& block) {
        const std::string& out = result->out;
        // Accepts the block at the very start of the output or right after a newline, so it must
        // begin a line: a block "2\t0.000800..." is not satisfied by the tail of a row
        // "12\t0.000800...", because the search text is "\n2\t...".
        EXPECT_TRUE(out.compare(0, block.size(), block) == 0 ||
                    out.find("\n" + block) != std::string::npos)
            << "missing:\n"
            << block;
    }
    // Owned by the suite between SetUpTestSuite and TearDownTestSuite; null outside them.
    static ProgramResult* result;
};
ProgramResult* DeviceNetExampleLog::result = nullptr;

// A clean run means exit status 0 and nothing written to standard error.
TEST_F(DeviceNetExampleLog, RunsCleanly) {
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->err, "");
}

// Most blocks end with the next row's index and a tab, which proves no further detail lines
// follow. Detail columns are line.pos, first byte, byte count, style and text: the vendor ID
// starts at byte 1 and spans 2 bytes, and the serial number starts at byte 3 and spans 4 bytes.
TEST_F(DeviceNetExampleLog, DuplicateMacChecksAndPlainFrames) {
    expectBlock(
        "2\t0.000800\t0x0000041f\tNode 3 - Duplicate ID check\t0\n"
        "\t0.0\t-1\t1\t0\tDuplicate ID check message from node 3\n"
        "\t1.0\t0\t1\t0\tR/R code (1xxxxxxx), Dupliciate ID response to node 3\n"
        "\t2.0\t0\t1\t0\tPhysical port number 1 (x0000001)\n"
        "\t3.0\t1\t2\t0\tVendor ID: 0x0123\n"
        "\t4.0\t3\t4\t0\tSerial number: 0x00a1b2c3\n"
        "3\t");
    // A row of kind 3 whose invalid-data line has style 2 and covers 6 bytes from byte 0.
    expectBlock(
        "4\t0.001600\t0x00000467\tDuplicate ID check with missing data\t3\n"
        "\t0.0\t-1\t1\t0\tDuplicate ID check message from node 12\n"
        "\t1.0\t0\t6\t2\tInvalid data, 7 bytes required.\n"
        "5\t");
    // A row with no detail lines is followed at once by the next row.
    expectBlock("9\t0.003600\t0x00000455\tType 2 DeviceNet message, 5\t0\n10\t");
    expectBlock("11\t0.004400\t0x000007ec\tComm faulted response message\t0\n12\t");
    // The row's ID column keeps the stored word 0x38ff0001, while the detail line shows it masked
    // to 29 bits: 0x38ff0001 & 0x1fffffff = 0x18ff0001.
    expectBlock(
        "16\t0.006400\t0x00000383\tRemote request\t0\n"
        "\t0.0\t-1\t1\t0\tCAN message ID (standard 11-bit ID): 0x383\n"
        "\t1.0\t0\t0\t0\tNo data passed with remote messages\n"
        "17\t0.006800\t0x38ff0001\t0x01 0x02 0x03 \t0\n"
        "\t0.0\t-1\t1\t0\tCAN message ID (extended 29-bit ID): 0x18ff0001\n"
        "\t1.0\t0\t3\t0\tMessage contains 3 bytes of data\n"
        "18\t");
}

TEST_F(DeviceNetExampleLog, UnconnectedMessages) {
    // An error response gives the row kind 2 and only the two header lines.
    expectBlock(
        "19\t0.007600\t0x00000745\tError response: Server out of connections\t2\n"
        "\t0.0\t-1\t1\t0\tUnconnected explicit message from 5\n"
        "\t1.0\t0\t1\t0\tDestination MAC address 0x01 (x0000001)\n"
        "20\t");
    expectBlock(
        "21\t0.008400\t0x00000743\tOpen Explicit Message response\t0\n"
        "\t0.0\t-1\t1\t0\tUnconnected explicit message from 3\n"
        "\t1.0\t0\t1\t0\tDestination MAC address 0x01 (x0000001)\n"
        "22\t");
    // Group select 2: the summary decode prints its line before the row, the
    // detail decode between the row and its lines.
    expectBlock(
        "56\t0.022400\t0x00000781\tOpen Explicit Message request\t0\n"
        "\t0.0\t-1\t1\t0\tUnconnected explicit message from 1\n"
        "\t1.0\t0\t1\t0\tDestination MAC address 0x0c (x0001100)\n"
        " - ERROR: Can't parse group number 2\n"
        "57\t0.022800\t0x0000074c\tOpen Explicit Message response\t0\n"
        " - ERROR: Can't parse group number 2\n"
        "\t0.0\t-1\t1\t0\tUnconnected explicit message from 12\n"
        "\t1.0\t0\t1\t0\tDestination MAC address 0x01 (x0000001)\n"
        "58\t");
    // Only the row line of 66 is pinned; the lines after it are not checked here.
    expectBlock("66\t0.026400\t0x00000781\tClose Explicit Message request\t0\n");
}

TEST_F(DeviceNetExampleLog, ExplicitMessages) {
    // Header byte 0x03 is split three ways: bit 7 is the fragment flag, bit 6 the transaction ID,
    // and the low six bits the MAC ID 3. Service byte 0x0e has its R/R bit clear and code 14.
    expectBlock(
        "22\t0.008800\t0x00000041\tEXP 1->3: Get class Identity object, obj: 1, attrib: 7\t0\n"
        "\t0.0\t-1\t1\t0\tExplicit message from 1 to 3\n"
        "\t1.0\t0\t1\t0\tExplicit message header byte: 0x03 (00000011)\n"
        "\t1.1\t0\t1\t0\tFrag bit (0xxxxxxx), this is not a fragmented message\n"
        "\t1.2\t0\t1\t0\tTransaction ID field: (x0xxxxxx)\n"
        "\t1.3\t0\t1\t0\tMAC ID 3 (xx000011)\n"
        "\t2.0\t1\t1\t0\tService field 0x0e (00001110)\n"
        "\t2.1\t1\t1\t0\tR/R field (0xxxxxxx) - This is a request message\n"
        "\t2.2\t1\t1\t0\tService code 14 (x0001110) - Get Attribute Single\n"
        "\t3.0\t2\t1\t0\tClass 0x0001 (Identity object)\n"
        "\t4.0\t3\t1\t0\tInstance 0x0001\n"
        "\t5.0\t4\t1\t0\tAttrib 0x07\n"
        "23\t0.009200\t0x00000083\tEXP 1<-3: Value: 0x0008 (8)\t0\n");
    expectBlock(
        "26\t0.010400\t0x00000041\tEXP 1->3: Set class Parameter object, obj: 2, attrib: 1 to "
        "0x03e8 (1000)\t0\n");
    expectBlock("27\t0.010800\t0x00000083\tEXP 1<-3: OK\t0\n");
    // Service byte 0x94 has its top bit set, so it is a response, and its low seven bits are 0x14
    // = 20, the error response. The error line covers bytes 2 and 3 with style 1.
    expectBlock(
        "29\t0.011600\t0x00000083\tEXP 1<-3: Error 0xff0e - Attribute not settable\t2\n"
        "\t0.0\t-1\t1\t0\tExplicit message from 3 to 1\n"
        "\t1.0\t0\t1\t0\tExplicit message header byte: 0x01 (00000001)\n"
        "\t1.1\t0\t1\t0\tFrag bit (0xxxxxxx), this is not a fragmented message\n"
        "\t1.2\t0\t1\t0\tTransaction ID field: (x0xxxxxx)\n"
        "\t1.3\t0\t1\t0\tMAC ID 1 (xx000001)\n"
        "\t2.0\t1\t1\t0\tService field 0x94 (10010100)\n"
        "\t2.1\t1\t1\t0\tR/R field (1xxxxxxx) - This is a response message\n"
        "\t2.2\t1\t1\t0\tService code 20 (x0010100) - Error response\n"
        "\t3.0\t2\t2\t1\tError 0xff0e - Attribute not settable\n"
        "30\t");
    expectBlock(
        "36\t0.014400\t0x00000452\tEXP 1->10: Get class Quelta Error log, obj: 1, attrib: 3\t0\n");
    // The value 0xcafe0001 is printed a second time as its signed 32-bit reading: 3405643777 -
    // 4294967296 = -889323519.
    expectBlock("53\t0.021200\t0x0000070c\tEXP 1<-12: Value: 0xcafe0001 (-889323519)\t0\n");
    expectBlock(
        "55\t0.022000\t0x0000070c\tEXP 1<-12: Error 0x0105 - Path destination unknown, Additional "
        "info: 0x01\t2\n");
}

TEST_F(DeviceNetExampleLog, FragmentsAndAcknowledgements) {
    // Protocol byte 0x00: the top two bits give the fragment type (0, first) and the low six bits
    // give the count (0). The next row is the receiver's acknowledgement of fragment 0.
    expectBlock(
        "38\t0.015200\t0x00000451\tEXP 10->1: First fragmented data segment\t0\n"
        "\t0.0\t-1\t1\t0\tExplicit message from 10 to 1\n"
        "\t1.0\t0\t1\t0\tExplicit message header byte: 0x81 (10000001)\n"
        "\t1.1\t0\t1\t0\tFrag bit (1xxxxxxx), this is part of a fragmented message\n"
        "\t1.2\t0\t1\t0\tTransaction ID field: (x0xxxxxx)\n"
        "\t1.3\t0\t1\t0\tMAC ID 1 (xx000001)\n"
        "\t2.0\t1\t1\t0\tFragmentation protocol byte 0x00 (00000000)\n"
        "\t2.1\t1\t1\t0\tFragment type 0 (00xxxxxx) - First fragment\n"
        "\t2.2\t1\t1\t0\tFragment count 0 (xx000000)\n"
        "\t3.0\t2\t8\t0\tFragment data\n"
        "39\t0.015600\t0x00000452\tEXP 1->10: Fragment ack for 0, status OK\t0\n");
    expectBlock("40\t0.016000\t0x00000451\tEXP 10->1: Fragment 1\t0\n");
    expectBlock("42\t0.016800\t0x00000451\tEXP 10->1: Last Fragment 2\t0\n");
    // Protocol byte 0xc1: top bits 11 give type 3, an acknowledge, so the next byte is read as an
    // ACK code (1, TOO MUCH DATA) rather than as fragment data.
    expectBlock(
        "47\t0.018800\t0x00000451\tEXP 10->1: Fragment ack for 1, status TOO MUCH DATA\t0\n"
        "\t0.0\t-1\t1\t0\tExplicit message from 10 to 1\n"
        "\t1.0\t0\t1\t0\tExplicit message header byte: 0x81 (10000001)\n"
        "\t1.1\t0\t1\t0\tFrag bit (1xxxxxxx), this is part of a fragmented message\n"
        "\t1.2\t0\t1\t0\tTransaction ID field: (x0xxxxxx)\n"
        "\t1.3\t0\t1\t0\tMAC ID 1 (xx000001)\n"
        "\t2.0\t1\t1\t0\tFragmentation protocol byte 0xc1 (11000001)\n"
        "\t2.1\t1\t1\t0\tFragment type 3 (11xxxxxx) - Acknowledge\n"
        "\t3.0\t2\t1\t0\tFragment ACK code 1 - TOO MUCH DATA\n"
        "48\t");
    expectBlock("49\t0.019600\t0x00000452\tEXP 1->10: First and only fragmented data segment\t0\n");
}

TEST_F(DeviceNetExampleLog, PredefinedSetAndClosedConnections) {
    // Allocation choice 0x03 sets bits 1 and 0, which produce the poll and explicit lines. A bit
    // that is not set gets no line.
    expectBlock(
        "58\t0.023200\t0x00000041\tEXP 1->3: Allocate Master/Slave connection set request\t0\n"
        "\t0.0\t-1\t1\t0\tExplicit message from 1 to 3\n"
        "\t1.0\t0\t1\t0\tExplicit message header byte: 0x03 (00000011)\n"
        "\t1.1\t0\t1\t0\tFrag bit (0xxxxxxx), this is not a fragmented message\n"
        "\t1.2\t0\t1\t0\tTransaction ID field: (x0xxxxxx)\n"
        "\t1.3\t0\t1\t0\tMAC ID 3 (xx000011)\n"
        "\t2.0\t1\t1\t0\tService field 0x4b (01001011)\n"
        "\t2.1\t1\t1\t0\tR/R field (0xxxxxxx) - This is a request message\n"
        "\t2.2\t1\t1\t0\tService code 75 (x1001011) - Allocate Master/Slave connection set\n"
        "\t3.0\t2\t1\t0\tClass 0x0003 (DeviceNet object)\n"
        "\t4.0\t3\t1\t0\tInstance 0x0001\n"
        "\t5.0\t4\t1\t0\tAllocation choice 0x03: 00000011\n"
        "\t5.1\t4\t1\t0\tpoll (xxxxxx1x)\n"
        "\t5.2\t4\t1\t0\texplicit (xxxxxxx1)\n"
        "59\t0.023600\t0x00000083\tEXP 1<-3: Allocate Master/Slave connection set response\t0\n");
    expectBlock(
        "62\t0.024800\t0x0000041c\tEXP 1->3: Get class Identity object, obj: 1, attrib: 7\t0\n");
    // Frames 64, 72 and 74 are expected only as bare type-numbered summaries with no detail lines,
    // each ending at the next row.
    expectBlock("64\t0.025600\t0x0000041d\tType 2 DeviceNet message, 5\t0\n65\t");
    expectBlock("72\t0.028800\t0x00000041\tType 1 DeviceNet message, 1\t0\n73\t");
    expectBlock("74\t0.029600\t0x00000681\tType 3 DeviceNet message, msg id 2\t0\n75\t");
    expectBlock("76\t0.030400\t0x0000041b\tEXP 1<-3: Value: 0x0123 (291)\t0\n");
}

// Byte-for-byte comparison with the kept copy: any change in any row or detail line fails here,
// even when every hand-checked block above still matches.
TEST_F(DeviceNetExampleLog, WholeOutputAsKept) {
    EXPECT_EQ(result->out, readWholeFile(kGolden));
}

}  // namespace
