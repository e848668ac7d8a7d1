#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Cuts a byte stream that arrives in pieces into lines ending at LF, CR LF or
// CR; a CR LF split between two pieces is still one line end. Only the line
// being assembled is kept, and never more than maxLineBytes of it: a longer
// line is dropped whole (counted in droppedLines), so a hostile sender cannot
// make the reader allocate without limit.
class LineSplitter {
public:
    using LineHandler = std::function<void(const std::string& line)>;

    LineSplitter(size_t maxLineBytes, LineHandler onLine);

    void feed(const char* data, size_t size);
    // The stream has ended: a last line without a line end is still a line.
    void finish();

    size_t droppedLines() const { return droppedLines_; }

private:
    void endLine();

    size_t maxLineBytes_;
    LineHandler onLine_;
    std::string line_;
    bool overlong_ = false;
    bool afterCr_ = false;
    bool pending_ = false;  // bytes of an unfinished line were seen
    size_t droppedLines_ = 0;
};
