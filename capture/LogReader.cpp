#include "capture/LogReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "capture/DraveloError.h"
#include "capture/EndOfFileException.h"
#include "capture/FileNames.h"
#include "capture/SourceFailure.h"

namespace {
// How long a followed file is left alone when it has nothing new.
constexpr std::chrono::milliseconds kFollowPause(100);
}  // namespace

std::unique_ptr<LogReader> LogReader::open(const wxString& fileName, bool stopAtEnd) {
    const wxString shown = fileNameForDisplay(fileName);
    const int fd = ::open(fileNameBytes(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);  // a directory opens, but reads fail: it is no log file
        throw DraveloError(12, "Unable to open log file: " + shown);
    }
    if (fd < 0) throw DraveloError(12, "Unable to open log file: " + shown);
    return std::unique_ptr<LogReader>(new LogReader(fd, stopAtEnd, shown));
}

LogReader::LogReader(int fd, bool stopAtEnd, const wxString& shownName)
    : fd_(fd),
      stopAtEnd_(stopAtEnd),
      shownName_(shownName),
      lines_(std::make_unique<LineReader>(fd)),
      parser_(std::make_unique<LogParserXRB>()) {}

LogReader::~LogReader() {
    close();
}

void LogReader::close() {
    lines_.reset();
    parser_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void LogReader::failIfReadFailed() {
    const int error = lines_->error();
    if (error == 0) return;
    close();
    const std::string text = std::generic_category().message(error);
    throw SourceFailure("Error reading log file: " + shownName_ + ": " + wxString::FromUTF8(text));
}

bool LogReader::getFrame(CanFrame& frame) {
    if (!lines_) throw DraveloError(4, "Log file not open");
    std::string_view line;
    // A followed file may be caught in the middle of a line being written:
    // that line waits for its end rather than being read in two halves.
    if (!lines_->next(line, !stopAtEnd_)) {
        // A file that cannot be read further has not ended: what it still
        // holds would be missing without a word.
        failIfReadFailed();
        if (stopAtEnd_) {
            close();
            throw EndOfFileException();
        }
        std::this_thread::sleep_for(kFollowPause);
        if (!lines_->next(line, true)) {
            failIfReadFailed();
            return false;
        }
    }
    return parser_->parse(line, frame);
}
