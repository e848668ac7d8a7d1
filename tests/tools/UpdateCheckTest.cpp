// The update check against small HTTP servers on 127.0.0.1. Host names go
// through a resolver of the test's own, so no name query leaves the machine.
#include <gtest/gtest.h>
#include <wx/sckaddr.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"
#include "tools/core/UpdateInfo.h"

namespace {

using Step = LoopbackServer::Step;
using Ending = LoopbackServer::Ending;

// Never looked up, because the options' resolver ignores the name. The check still writes it into
// the request's Host header, as ReadsTheServedFile expects.
const char* const kHost = "update.test.invalid";

// Every name is this machine; numeric, so the system resolver is not asked.
bool resolveToLoopback(wxIPV4address& address, const wxString&) {
    // The name argument is ignored. The result is whatever Hostname gives for this numeric
    // address, so every case connects to the loopback server.
    return address.Hostname("127.0.0.1");
}

// Only the resolver is replaced. Read and total waits keep the check's defaults unless a case sets
// its own.
UpdateCheckOptions loopbackOptions() {
    UpdateCheckOptions options;
    options.resolve = resolveToLoopback;
    return options;
}

// Lines end in CR LF and start with a comment line. The driver section has two Path lines, which
// fill driverPaths[0] and then driverPaths[1].
const std::string kFile =
    "# latest releases\r\n"
    "[Firmware]\r\nVersion 2.1.7\r\nPath /fw/q.zfk\r\n"
    "[Dravelo_Win]\r\nVersion 0.12.0\r\nPath /prog/setup.exe\r\n"
    "[Driver_Win]\r\nVersion 1.0.3\r\nPath /drv/x86.zip\r\nPath /drv/x64.zip\r\n";

// Each version packs major, minor and patch into one byte each. For example, 2.1.7 gives 0x020107,
// and 0.12.0 gives 0x000C00 because 12 is 0x0C.
void expectFileFields(const UpdateInfo& info, const std::string& where) {
    EXPECT_EQ(info.firmwareVersion, 0x020107) << where;
    EXPECT_EQ(info.programVersion, 0x000C00) << where;
    EXPECT_EQ(info.driverVersion, 0x010003) << where;
    EXPECT_EQ(info.firmwarePath, "/fw/q.zfk") << where;
    EXPECT_EQ(info.programPath, "/prog/setup.exe") << where;
    EXPECT_EQ(info.driverPaths[0], "/drv/x86.zip") << where;
    EXPECT_EQ(info.driverPaths[1], "/drv/x64.zip") << where;
}

// The blank line ends the head. Without a Content-Length, the body runs until the server closes.
// For example, okHead(true, 5) ends in "Content-Length: 5\r\n\r\n".
std::string okHead(bool withLength, size_t length = 0) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(length) + "\r\n";
    return head + "\r\n";
}

// Each case serves the same file in a different framing. Every case must give all fields and an
// empty error, and the request must use the fixed path and carry the name and port in its Host
// header.
TEST(UpdateCheck, ReadsTheServedFile) {
    // The file cut where a CR LF, a line and the head's end fall between pieces.
    const size_t cut1 = kFile.find("\r\n[Dravelo") + 1;
    // cut1 is one past the CR before "[Dravelo", so one piece ends in a lone CR and the next
    // begins with its LF. cut2 splits the version "0.12.0". The head's CR LF CR LF is also spread
    // over three pieces.
    const size_t cut2 = kFile.find("12.0");
    const struct {
        const char* name;
        std::vector<Step> script;
        Ending ending;
    } cases[] = {
        {"length given; the server keeps the connection",
         {{okHead(true, kFile.size()) + kFile}},
         Ending::Hold},
        {"no length; the server closes at the end", {{okHead(false) + kFile}}, Ending::Close},
        {"in pieces",
         {{"HTTP/1.0 200 OK\r"},
          {"\n\r", 20},
          {"\n" + kFile.substr(0, cut1), 20},
          {kFile.substr(cut1, cut2 - cut1), 20},
          {kFile.substr(cut2), 20}},
         Ending::Close},
        {"head lines ending in LF alone",
         {{"HTTP/1.0 200 OK\nContent-Length: " + std::to_string(kFile.size()) + "\n\n" + kFile}},
         Ending::Close},
    };
    for (const auto& c : cases) {
        LoopbackServer server(c.script, c.ending);
        UpdateInfo info;
        EXPECT_TRUE(info.checkForUpdate(kHost, server.port(), loopbackOptions())) << c.name;
        EXPECT_EQ(info.error, "") << c.name;
        expectFileFields(info, c.name);

        // The request bytes are examined only after the exchange has ended.
        const std::string request = server.finish();
        EXPECT_EQ(request.substr(0, request.find("\r\n")),
                  "GET /motion/downloads/AutoUpdate/Dravelo_Update_Info.txt HTTP/1.0")
            << c.name;
        EXPECT_NE(
            request.find("\r\nHost: update.test.invalid:" + std::to_string(server.port()) + "\r\n"),
            std::string::npos)
            << request;
    }
}

// A record that a failed check must leave as it was, but for its error.
UpdateInfo filledInfo() {
    // These values differ from every value a served file sets here, so expectUntouched notices any
    // field a failed check wrote.
    UpdateInfo info;
    info.firmwareVersion = 0x0A0B0C;
    info.programVersion = 0x0D0E0F;
    info.driverVersion = 0x010101;
    info.firmwarePath = "fw-before";
    info.programPath = "prog-before";
    info.driverPaths[0] = "drv0-before";
    info.driverPaths[1] = "drv1-before";
    return info;
}

// The comparison is against a new filledInfo. The error field is left out, because a failure must
// set it.
void expectUntouched(const UpdateInfo& info, const std::string& where) {
    const UpdateInfo before = filledInfo();
    EXPECT_EQ(info.firmwareVersion, before.firmwareVersion) << where;
    EXPECT_EQ(info.programVersion, before.programVersion) << where;
    EXPECT_EQ(info.driverVersion, before.driverVersion) << where;
    EXPECT_EQ(info.firmwarePath, before.firmwarePath) << where;
    EXPECT_EQ(info.programPath, before.programPath) << where;
    EXPECT_EQ(info.driverPaths[0], before.driverPaths[0]) << where;
    EXPECT_EQ(info.driverPaths[1], before.driverPaths[1]) << where;
}

// Far above every wait of the check, far below the library's own socket
// time-outs (minutes): a failure must be reported within seconds.
constexpr auto kPromptly = std::chrono::seconds(20);

// Every case must fail within kPromptly, with one generic error, and leave the record as
// filledInfo made it.
TEST(UpdateCheck, AnythingButTheWholeFileFailsToLoad) {
    // If these lines were kept, they would set firmware 7.7.7 and a path. They sit in most failing
    // bodies, so a check that kept lines it read before failing shows up in expectUntouched.
    const std::string lines = "[Firmware]\nVersion 7.7.7\nPath /fw/partial\n";
    std::vector<Step> trickle = {{okHead(false) + "[Firmware]\n"}};
    // Forty single "#" bytes follow the head. The case that uses them sets a total wait of one
    // second, so bytes are still arriving when the check must give up.
    for (int i = 0; i < 40; ++i) trickle.push_back({"#", 100});
    const struct {
        const char* name;
        std::vector<Step> script;
        Ending ending;
        // A zero keeps the option's default, since only nonzero values are copied into the options
        // below.
        int readWaitSeconds = 0;  // 0: the check's own
        int totalWaitSeconds = 0;
    } cases[] = {
        {"not found", {{"HTTP/1.0 404 Not Found\r\n\r\n" + lines}}, Ending::Close},
        {"moved", {{"HTTP/1.0 301 Moved\r\nLocation: /x\r\n\r\n" + lines}}, Ending::Close},
        {"closes at once", {}, Ending::NoRequest},
        {"closes without an answer", {}, Ending::Close},
        {"stalls before answering", {}, Ending::Hold},
        {"stalls within the head", {{"HTTP/1.0 200 OK\r\nContent-"}}, Ending::Hold, 1},
        {"stalls within the body", {{okHead(false) + lines}}, Ending::Hold, 1},
        {"body shorter than its length", {{okHead(true, 500) + lines}}, Ending::Close},
        {"not HTTP", {{"SSH-2.0-x\r\n\r\n" + lines}}, Ending::Close},
        {"unreadable length",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 12x\r\n\r\n" + lines}},
         Ending::Close},
        {"chunked",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + lines}},
         Ending::Close},
        {"body without end", {{okHead(false) + lines}, {lines}}, Ending::SendForever},
        {"head without end",
         {{"HTTP/1.0 200 OK\r\n"}, {"X-Filler: aaaaaaaaaaaaaaaa\r\n"}},
         Ending::SendForever},
        {"trickles past the total wait", trickle, Ending::Close, 0, 1},
    };
    for (const auto& c : cases) {
        LoopbackServer server(c.script, c.ending);
        UpdateCheckOptions options = loopbackOptions();
        if (c.readWaitSeconds) options.readWaitSeconds = c.readWaitSeconds;
        if (c.totalWaitSeconds) options.totalWaitSeconds = c.totalWaitSeconds;
        UpdateInfo info = filledInfo();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(info.checkForUpdate(kHost, server.port(), options)) << c.name;
        // Stalling servers would otherwise hold the check for the socket library's much longer
        // time-outs.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly) << c.name;
        EXPECT_EQ(info.error, "Failed to load update info from host") << c.name;
        expectUntouched(info, c.name);
    }
}

// The resolver records the name it was asked about and reports failure. It must be asked exactly
// once, with the name unchanged, and no connection may be tried.
TEST(UpdateCheck, HostThatCannotBeResolved) {
    std::vector<wxString> asked;
    UpdateCheckOptions options;
    options.resolve = [&asked](wxIPV4address&, const wxString& host) {
        asked.push_back(host);
        return false;
    };
    UpdateInfo info = filledInfo();
    EXPECT_FALSE(info.checkForUpdate("nowhere.test.invalid", 8080, options));
    EXPECT_EQ(info.error, "Hostname lookup failed");
    EXPECT_EQ(asked, std::vector<wxString>{"nowhere.test.invalid"});
    expectUntouched(info, "lookup");
}

TEST(UpdateCheck, RefusedConnection) {
    // The refusal must be reported within kPromptly, not after a wait.
    RefusingPort refusing;
    UpdateInfo info = filledInfo();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(info.checkForUpdate(kHost, refusing.port(), loopbackOptions()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
    EXPECT_EQ(info.error, "Failed to connect to host");
    expectUntouched(info, "refused");
}

TEST(UpdateCheck, ConnectionNotAnsweredWithinTheWait) {
    UnansweredPort unanswered;
    UpdateInfo info = filledInfo();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(info.checkForUpdate(kHost, unanswered.port(), loopbackOptions()));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Four seconds leaves slack below the five-second connect wait, while kPromptly still bounds
    // the wait from above.
    EXPECT_GE(waited, std::chrono::seconds(4));  // the five seconds' wait was given
    EXPECT_LT(waited, kPromptly);
    EXPECT_EQ(info.error, "Failed to connect to host");
    expectUntouched(info, "unanswered");
}

// The failed check sets the error. The later success must reset it to empty as well as fill every
// field.
TEST(UpdateCheck, ErrorOfAnEarlierCheckIsClearedBySuccess) {
    UpdateInfo info;
    RefusingPort refusing;
    EXPECT_FALSE(info.checkForUpdate(kHost, refusing.port(), loopbackOptions()));
    LoopbackServer server({{okHead(false) + kFile}}, Ending::Close);
    EXPECT_TRUE(info.checkForUpdate(kHost, server.port(), loopbackOptions()));
    EXPECT_EQ(info.error, "");
    expectFileFields(info, "second check");
}

}  // namespace
