#include "capture/LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

LineReader::LineReader(int fd, size_t bufferSize)
    : fd_(fd), buffer_(bufferSize < kMaxKept ? kMaxKept : bufferSize) {}

bool LineReader::fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n > 0) {
            end_ += static_cast<size_t>(n);
            hasRead_ = true;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        atEnd_ = n == 0;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) error_ = errno;
        return false;
    }
}

// Takes one complete line from the buffer when there is one.
bool LineReader::takeLine(std::string_view& line) {
    if (skipLf_ && begin_ < end_) {
        skipLf_ = false;
        if (buffer_[begin_] == '\n') ++begin_;
    }
    const char* p = buffer_.data() + begin_;
    const size_t n = end_ - begin_;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
    const size_t upTo = lf ? static_cast<size_t>(lf - p) : n;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', upTo));
    const char* stop = cr ? cr : lf;
    if (!stop) return false;
    size_t size = static_cast<size_t>(stop - p);
    begin_ += size + 1;
    if (cr) {
        if (begin_ < end_) {
            if (buffer_[begin_] == '\n') ++begin_;
        } else {
            skipLf_ = true;  // its LF, if any, comes with the next block
        }
    }
    if (inLong_) {
        long_.append(p, size < kMaxKept - long_.size() ? size : kMaxKept - long_.size());
        inLong_ = false;
        line = long_;
    } else {
        line = std::string_view(p, size < kMaxKept ? size : kMaxKept);
    }
    return true;
}

bool LineReader::next(std::string_view& line, bool holdPartial) {
    for (;;) {
        if (takeLine(line)) return true;
        if (end_ - begin_ == buffer_.size()) {
            // No line end in a full buffer: keep the line's start, drop the rest.
            if (!inLong_) {
                long_.assign(buffer_.data() + begin_, kMaxKept);
                inLong_ = true;
            }
            begin_ = end_ = 0;
        }
        // After a failed read the file is not asked again.
        if (error_ == 0 && fill()) continue;
        if (error_ != 0 || holdPartial || (begin_ == end_ && !inLong_)) return false;
        // The last line of the file has no line end.
        const size_t size = end_ - begin_;
        if (inLong_) {
            long_.append(buffer_.data() + begin_,
                         size < kMaxKept - long_.size() ? size : kMaxKept - long_.size());
            inLong_ = false;
            line = long_;
        } else {
            line = std::string_view(buffer_.data() + begin_, size < kMaxKept ? size : kMaxKept);
        }
        begin_ = end_;
        return true;
    }
}
