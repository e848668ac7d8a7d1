#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Splits what a file descriptor yields into lines ending at LF, CR LF or a
// lone CR. Reads in large blocks and hands out views into its buffer, so a
// line costs no allocation. A line longer than kMaxKept bytes is cut to its
// first kMaxKept bytes (the rest is read and dropped).
class LineReader {
public:
    static constexpr size_t kMaxKept = 1024;

    explicit LineReader(int fd, size_t bufferSize = 1 << 18);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, valid until the next call. False when the file holds no
    // more for now, or when a read failed (error() says which). With
    // holdPartial, text after the last line end is kept back until its line
    // end arrives (a growing file); without it, that text is the last line.
    // The lines before a failed read are all given; the text after the last
    // line end is not, as its line may be cut short.
    bool next(std::string_view& line, bool holdPartial);
    // The system's error number of a read that failed; 0 while none has.
    int error() const { return error_; }
    // After next() gave false without an error: true when the last read found
    // the end (a FIFO's: no writer is there), false when it found nothing for
    // now (a FIFO's writer has written nothing new).
    bool atEnd() const { return atEnd_; }
    // Whether any byte has been read.
    bool hasRead() const { return hasRead_; }

private:
    bool fill();  // false at the end of what the file holds now, or on error
    bool takeLine(std::string_view& line);

    int fd_;
    std::vector<char> buffer_;
    size_t begin_ = 0;     // first unread byte
    size_t end_ = 0;       // one past the last byte read
    bool skipLf_ = false;  // the last line ended with a CR as the last byte read
    std::string long_;     // the kept start of a line longer than the buffer
    bool inLong_ = false;
    int error_ = 0;
    bool atEnd_ = false;
    bool hasRead_ = false;
};
