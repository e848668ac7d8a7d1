#include "tools/core/UpdateDownload.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "tools/core/HttpResponseHead.h"
#include "tools/core/TcpConnection.h"
#include "tools/core/UpdateInfo.h"
#include "tools/core/UpdateInfoReader.h"

namespace {

// The file is a few hundred bytes; these bounds only stop a server that
// sends without end.
constexpr size_t kMaxHeadBytes = 16 * 1024;
constexpr uint64_t kMaxBodyBytes = 1024 * 1024;
constexpr size_t kChunkBytes = 4096;

// Reads from the connection, never waiting longer than the read wait for one
// piece, nor past the total wait.
class Receiver {
public:
    using Clock = std::chrono::steady_clock;

    Receiver(TcpConnection& connection, const UpdateCheckOptions& options)
        : connection_(connection),
          readWait_(std::chrono::seconds(options.readWaitSeconds)),
          deadline_(Clock::now() + std::chrono::seconds(options.totalWaitSeconds)) {}

    // Bytes read into `buffer`; 0 when the server has closed the connection;
    // -1 on a time-out or an error.
    long receive(char* buffer, size_t size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min<Clock::duration>(readWait_, deadline_ - Clock::now()));
        if (left.count() <= 0) return -1;
        return connection_.receive(buffer, size, static_cast<int>(left.count()));
    }

private:
    TcpConnection& connection_;
    Clock::duration readWait_;
    Clock::time_point deadline_;
};

bool sendRequest(TcpConnection& connection, const wxString& host, unsigned short port, int waitMs) {
    wxString hostField = host;
    if (port != kUpdateServerPort) hostField << ':' << port;
    const wxString request = wxString::Format(
        "GET %s HTTP/1.0\r\nHost: %s\r\nConnection: close\r\n\r\n", kUpdateInfoPath, hostField);
    const wxScopedCharBuffer bytes = request.utf8_str();
    return connection.sendAll(bytes.data(), bytes.length(), waitMs);
}

// Reads up to the end of the response head; what came after it is left in
// `bodyStart`.
bool receiveHead(Receiver& in, HttpResponseHead& head, std::string& bodyStart) {
    std::string received;
    char chunk[kChunkBytes];
    size_t end = std::string::npos;
    while ((end = findHttpBodyStart(received)) == std::string::npos) {
        if (received.size() > kMaxHeadBytes) return false;
        const long n = in.receive(chunk, sizeof chunk);
        if (n <= 0) return false;
        received.append(chunk, static_cast<size_t>(n));
    }
    bodyStart = received.substr(end);
    return parseHttpResponseHead(received.substr(0, end), head);
}

}  // namespace

bool downloadUpdateInfo(TcpConnection& connection, const wxString& host, unsigned short port,
                        const UpdateCheckOptions& options, UpdateInfoReader& reader) {
    if (!sendRequest(connection, host, port, options.readWaitSeconds * 1000)) return false;
    Receiver in(connection, options);
    HttpResponseHead head;
    std::string first;
    if (!receiveHead(in, head, first)) return false;
    if (head.status < 200 || head.status > 299 || head.encoded) return false;
    const uint64_t limit = head.hasLength ? head.contentLength : kMaxBodyBytes;
    if (limit > kMaxBodyBytes) return false;

    uint64_t total = 0;
    auto take = [&](const char* data, size_t size) {
        const size_t used = static_cast<size_t>(std::min<uint64_t>(size, limit - total));
        reader.feed(data, used);
        total += used;
        return used == size;  // false: more bytes than the body may hold
    };
    bool within = take(first.data(), first.size());
    char chunk[kChunkBytes];
    while (within && total < limit) {
        const long n = in.receive(chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) break;
        within = take(chunk, static_cast<size_t>(n));
    }
    // A body longer than its stated length is cut there; one without a length
    // must end before the size limit; one with a length must reach it.
    if (head.hasLength ? total < limit : (!within || total >= limit)) return false;
    reader.finish();
    return true;
}
