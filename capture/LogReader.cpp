#include "capture/LogReader.h"

#include <fcntl.h>
#include <poll.h>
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

// What reads as a log: a regular file, or a FIFO, read as it is written. A
// device may never end and a directory cannot be read: both are refused.
// The open never waits: a FIFO's would hold its opener (the GUI thread, when
// the window opens it) until a writer came. -1 when it cannot be opened.
int openLogSource(const std::string& path, bool& fifo) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return -1;
    fifo = S_ISFIFO(info.st_mode);
    if (!fifo && !S_ISREG(info.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The name may have been replaced between the look and the open. A FIFO
    // stays non-blocking, so that a reader waiting for it can be stopped.
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || fifo != S_ISFIFO(info.st_mode) ||
        !(fifo || S_ISREG(info.st_mode)) || flags < 0 ||
        (!fifo && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

std::unique_ptr<LogReader> LogReader::open(const wxString& fileName, bool stopAtEnd) {
    const wxString shown = fileNameForDisplay(fileName);
    bool fifo = false;
    const int fd = openLogSource(fileNameBytes(fileName), fifo);
    if (fd < 0) throw DraveloError(12, "Unable to open log file: " + shown);
    return std::unique_ptr<LogReader>(new LogReader(fd, stopAtEnd, fifo, shown));
}

LogReader::LogReader(int fd, bool stopAtEnd, bool fifo, const wxString& shownName)
    : fd_(fd),
      stopAtEnd_(stopAtEnd),
      fifo_(fifo),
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
    throw SourceFailure(failureText(wxString::FromUTF8(text)));
}

wxString LogReader::failureText(const wxString& reason) const {
    return "Error reading log file: " + shownName_ + ": " + reason;
}

// A FIFO's line waits for its end while a writer is there. Once a writer has
// come and every writer has gone, the FIFO has ended; before the first one
// comes, it has nothing yet.
bool LogReader::nextFifoLine(std::string_view& line) {
    if (lines_->next(line, true)) return true;
    failIfReadFailed();
    if (!lines_->atEnd() || lines_->hasRead()) writerCame_ = true;
    if (lines_->atEnd() && writerCame_) {
        // The text after the last line end is its last line.
        if (lines_->next(line, false)) return true;
        fifoEnded_ = true;
        return false;
    }
    pollfd wait = {fd_, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(kFollowPause.count())) > 0 && (wait.revents & POLLHUP))
        writerCame_ = true;  // one came and went between two reads
    return false;
}

bool LogReader::getFrame(CanFrame& frame) {
    if (!lines_) throw DraveloError(4, "Log file not open");
    std::string_view line;
    if (fifo_) {
        if (nextFifoLine(line)) return parser_->parse(line, frame);
        if (!fifoEnded_) return false;
        if (stopAtEnd_) {
            close();
            throw EndOfFileException();
        }
        // Followed: a new writer may come; until then the end is all there is.
        fifoEnded_ = writerCame_ = false;
        std::this_thread::sleep_for(kFollowPause);
        return false;
    }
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
