// An independent cross-check against tshark's CANopen dissector: the example
// log and the real traces, written as pcap of link type 227 and dissected
// with "-d can.subdissector,canopen", must agree with the detail lines that
// the decode test tool prints in CANopen mode on NMT commands and nodes,
// node-guarding states and toggle bits, emergency codes and error registers,
// and SDO command specifiers, object indexes and subindexes and abort codes,
// frame by frame. tshark dissects each frame alone, so it reads the data
// segments of SDO block transfers as commands: those frames, and SDO frames
// shorter than 8 bytes, are left out of the SDO comparison. Skipped when
// tshark is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/decoding/CanPcap.h"
#include "tests/decoding/DecodeToolOutput.h"
#include "tests/decoding/TraceFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestData.h"

namespace {

// The fields compared, by name: nmt.cs, nmt.node, guard.state, guard.toggle,
// emcy.code, emcy.reg, sdo.cs, sdo.index, sdo.subindex, sdo.abort. Absent
// when a side does not decode it.
using Fields = std::map<std::string, unsigned long>;

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

bool haveTshark() {
    return std::system("tshark --version > /dev/null 2>&1") == 0;
}

std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!line.empty() && line.back() == sep) parts.push_back("");
    return parts;
}

// tshark's fields per packet (numbered from 1).
std::map<int, Fields> tsharkFields(const std::string& pcap) {
    // The client's and the server's command specifier are one field here.
    static const char* const names[] = {"nmt.cs",    "nmt.node",     "guard.state", "guard.toggle",
                                        "emcy.code", "emcy.reg",     "sdo.cs",      "sdo.cs",
                                        "sdo.index", "sdo.subindex", "sdo.abort"};
    constexpr int kNames = sizeof names / sizeof names[0];
    const std::string out =
        run("tshark -r '" + pcap +
            "' -d can.subdissector,canopen -T fields -E separator=/t -e frame.number"
            " -e canopen.nmt_ctrl.cd -e canopen.nmt_ctrl.node_id -e canopen.nmt_guard.state"
            " -e canopen.nmt_guard.toggle -e canopen.em.err_code -e canopen.em.err_reg"
            " -e canopen.sdo.ccs -e canopen.sdo.scs -e canopen.sdo.main_idx"
            " -e canopen.sdo.sub_idx -e canopen.sdo.abort_code 2>/dev/null");
    std::map<int, Fields> result;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> cells = split(line, '\t');
        if (cells.size() < kNames + 1) continue;
        Fields& fields = result[std::atoi(cells[0].c_str())];
        for (int i = 0; i < kNames; ++i)
            if (!cells[i + 1].empty())
                fields[names[i]] = std::strtoul(cells[i + 1].c_str(), nullptr, 0);
    }
    return result;
}

// The same fields read back from the texts of the decode tool's detail lines.
struct Decoded {
    Fields fields;
    bool error = false;        // the row is marked as an error
    bool sdoExcluded = false;  // a block data segment, or an SDO frame short of 8 bytes
};

Fields fieldsFromTexts(const std::vector<std::string>& texts) {
    Fields fields;
    unsigned a = 0;
    for (const std::string& t : texts) {
        if (std::sscanf(t.c_str(), "NMT service code %u:", &a) == 1) fields["nmt.cs"] = a;
        if (std::sscanf(t.c_str(), "Node number %u", &a) == 1) fields["nmt.node"] = a;
        if (std::sscanf(t.c_str(), "Node guarding state information: 0x%x", &a) == 1) {
            fields["guard.state"] = a & 0x7F;
            fields["guard.toggle"] = a >> 7;
        }
        if (std::sscanf(t.c_str(), "Emergency error code: 0x%x", &a) == 1) fields["emcy.code"] = a;
        if (std::sscanf(t.c_str(), "Error register: 0x%x", &a) == 1) fields["emcy.reg"] = a;
        if (std::sscanf(t.c_str(), "SDO control byte: 0x%x", &a) == 1) fields["sdo.cs"] = a >> 5;
        if (std::sscanf(t.c_str(), "Object Index: 0x%x", &a) == 1) fields["sdo.index"] = a;
        if (std::sscanf(t.c_str(), "Object sub-index: 0x%x", &a) == 1) fields["sdo.subindex"] = a;
        if (std::sscanf(t.c_str(), "Abort code: 0x%x", &a) == 1) fields["sdo.abort"] = a;
    }
    return fields;
}

bool isSdoFrame(const CanFrame& f) {
    const uint32_t fc = f.id & 0x3FFFFF80;
    return (fc == 0x580 || fc == 0x600) && (f.id & 0x7F) != 0;
}

// Decoded fields of one row; the SDO fields of frames that tshark cannot
// read as this decoder does are dropped.
Decoded decodedRow(const DecodedRow& row, const CanFrame& frame) {
    Decoded d{fieldsFromTexts(row.texts), row.kind == 3, false};
    const bool segment = std::find_if(row.texts.begin(), row.texts.end(), [](const std::string& t) {
                             return t.rfind("Data block control byte", 0) == 0;
                         }) != row.texts.end();
    d.sdoExcluded = isSdoFrame(frame) && (segment || frame.length() != 8);
    if (d.sdoExcluded)
        for (const char* name : {"sdo.cs", "sdo.index", "sdo.subindex", "sdo.abort"})
            d.fields.erase(name);
    return d;
}

class TsharkCrossCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(TsharkCrossCheck, AgreesFieldByField) {
    SKIP_WITHOUT_TESTDATA_FOR(GetParam());
    if (!haveTshark()) GTEST_SKIP() << "tshark is not installed";
    const std::vector<CanFrame> frames = readTraceFile(GetParam());
    ASSERT_FALSE(frames.empty()) << GetParam();
    TempDir dir;
    const std::string pcap = dir.file("trace.pcap");
    ASSERT_TRUE(writeCanPcap(pcap, frames));
    const std::map<int, Fields> theirs = tsharkFields(pcap);
    const DecodeToolRun tool = decodeWithTool(GetParam());
    ASSERT_EQ(tool.status, 0) << tool.err;
    EXPECT_EQ(tool.err, "");
    ASSERT_EQ(tool.rows.size(), frames.size());
    std::vector<Decoded> ours;
    for (size_t i = 0; i < tool.rows.size(); ++i)
        ours.push_back(decodedRow(tool.rows[i], frames[i]));

    std::map<std::string, int> compared;
    int mismatches = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const auto it = theirs.find(static_cast<int>(i) + 1);
        const Fields none;
        const Fields& t = it == theirs.end() ? none : it->second;
        // tshark leaves some SDO commands undissected (block initiates with
        // the CRC bit, specifier 7): nothing of such a frame is compared.
        const bool tsharkSilent = !t.count("sdo.cs");
        for (const auto& [name, value] : ours[i].fields) {
            if (tsharkSilent && name.rfind("sdo.", 0) == 0) {
                if (name == "sdo.cs") ++compared["sdo.tshark-silent"];
                continue;
            }
            const auto other = t.find(name);
            if (other == t.end() || other->second != value) {
                if (++mismatches <= 20)
                    ADD_FAILURE() << "frame " << i << " " << name << ": ours " << value
                                  << ", tshark "
                                  << (other == t.end() ? std::string("none")
                                                       : std::to_string(other->second));
            } else {
                ++compared[name];
            }
        }
        // Where tshark reads a field from a frame that this decoder does not
        // decode, this decoder must have marked the frame as an error (too
        // short for what its identifier says it is).
        for (const auto& [name, value] : t) {
            if (ours[i].sdoExcluded && name.rfind("sdo.", 0) == 0) continue;
            if (!ours[i].fields.count(name) && !ours[i].error && ++mismatches <= 20)
                ADD_FAILURE() << "frame " << i << " " << name << ": only tshark has " << value;
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (const auto& [name, count] : compared) RecordProperty(name, count);
    std::printf("%s:", GetParam().c_str());
    for (const auto& [name, count] : compared) std::printf(" %s=%d", name.c_str(), count);
    std::printf("\n");
}

const std::string kTraces = testdata::realTraces();

INSTANTIATE_TEST_SUITE_P(Logs, TsharkCrossCheck,
                         ::testing::Values(DRAVELO_SOURCE_DIR "/samples/canopen_example.log",
                                           kTraces + "real_pcan3_canopen_45k.log",
                                           kTraces + "real_pcan1_canopen.log",
                                           kTraces + "real_pcan2_canopen_guarding.log",
                                           kTraces + "real_ixxat1_canopen.log",
                                           kTraces + "real_canopendemo_sdo_block_interleaved.log",
                                           kTraces + "real_issue486_sdo_garbage.log"));

}  // namespace
