// The real-trace tests as a clone without the shared test data sees them,
// and as a run with a damaged copy of it sees them: this test program runs
// its own real-trace tests with the test data folder pointed elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture/DraveloError.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kRealTraceTests =
    "--gtest_filter=Traces/RealTrace.*:RealGuardingTrace.*:SdoRealTraces.*:Logs/DecodeToolTrace.*";

std::string thisProgram() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Runs this test program with the test data folder set to `folder`.
ProgramResult runWithTestData(const std::string& folder, const std::vector<std::string>& args) {
    const char* old = std::getenv("DRAVELO_TESTDATA_DIR");
    const std::string saved = old ? old : "";
    setenv("DRAVELO_TESTDATA_DIR", folder.c_str(), 1);
    ProgramResult result = runProgram(thisProgram(), args);
    if (old)
        setenv("DRAVELO_TESTDATA_DIR", saved.c_str(), 1);
    else
        unsetenv("DRAVELO_TESTDATA_DIR");
    return result;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// GoogleTest's mark of a skipped test, spelt so that no failure message of
// this test carries it: ctest would count the failure as a skip.
const std::string kSkipped = std::string("[  SKIP") + "PED ]";

// The child's output for a failure message, its skip marks defused.
std::string shown(std::string out) {
    for (size_t at = out.find(kSkipped); at != std::string::npos; at = out.find(kSkipped, at))
        out.replace(at, kSkipped.size(), "[  skipped ]");
    return out;
}

TEST(RealTraceFolder, AbsentFolderSkipsTheRealTraceTestsAndTheRunPasses) {
    const std::string absent = "/nonexistent/dravelo-testdata";
    const ProgramResult r = runWithTestData(absent, {kRealTraceTests});
    EXPECT_EQ(r.status, 0) << shown(r.out);
    EXPECT_TRUE(contains(r.out, "needs the real traces in " + absent + ", which is not there"))
        << shown(r.out);
    EXPECT_TRUE(contains(r.out, kSkipped + " Traces/RealTrace.")) << shown(r.out);
    EXPECT_TRUE(contains(r.out, kSkipped + " SdoRealTraces.InvariantsHoldOnEveryTrace"))
        << shown(r.out);
    // The example log of the repository itself still runs.
    EXPECT_TRUE(
        contains(r.out, "[       OK ] Logs/DecodeToolTrace.GuardingGroupsFollowTheLinkingRule/0"))
        << shown(r.out);
    EXPECT_FALSE(contains(r.out, "FAILED")) << shown(r.out);
}

TEST(RealTraceFolder, PresentFolderWithATraceMissingFailsNamingIt) {
    TempDir folder;
    ASSERT_EQ(system(("mkdir " + folder.file("real-traces")).c_str()), 0);
    const ProgramResult r = runWithTestData(
        folder.path(),
        {"--gtest_filter=Traces/RealTrace.*:SdoRealTraces.InvariantsHoldOnEveryTrace"});
    EXPECT_NE(r.status, 0) << shown(r.out);
    EXPECT_FALSE(contains(r.out, kSkipped)) << shown(r.out);
    EXPECT_TRUE(contains(r.out, "Unable to open log file: " + folder.path() +
                                    "/real-traces/real_pcan3_canopen_45k.log"))
        << shown(r.out);
    EXPECT_TRUE(contains(r.out, "cannot open " + folder.path() + "/real-traces/")) << shown(r.out);
}

// Run only by the test below: a DraveloError that escapes a test.
TEST(EscapingException, DISABLED_DraveloError) {
    throw DraveloError(12, "Unable to open log file: probe.log");
}

TEST(RealTraceFolder, ExceptionEscapingATestShowsItsText) {
    const ProgramResult r =
        runProgram(thisProgram(), {"--gtest_also_run_disabled_tests",
                                   "--gtest_filter=EscapingException.DISABLED_DraveloError"});
    EXPECT_NE(r.status, 0) << shown(r.out);
    EXPECT_TRUE(contains(r.out, "DraveloError, code 12: Unable to open log file: probe.log"))
        << shown(r.out);
}

}  // namespace
