/*
 * Splits the stream one byte at a time. feed appends bytes to the current line, and at CR or LF it
 * calls endLine. endLine hands the line to the handler or counts it as dropped, then resets the
 * per-line state. finish flushes a last line that has no line end.
 */
#include "tools/core/LineSplitter.h"

#include <utility>

LineSplitter::LineSplitter(size_t maxLineBytes, LineHandler onLine)
    : maxLineBytes_(maxLineBytes), onLine_(std::move(onLine)) {}

void LineSplitter::feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n' && afterCr_) {
            afterCr_ = false;  // second half of a CR LF: the line already ended
            continue;
        }
        // Any byte other than CR clears afterCr_, so CR, x, LF gives two line ends.
        afterCr_ = (c == '\r');
        if (c == '\r' || c == '\n') {
            endLine();
            continue;
        }
        pending_ = true;
        if (overlong_) continue;
        // At the limit the line's bytes are freed and it is marked overlong; its later bytes only
        // keep pending_ set until the line end.
        if (line_.size() >= maxLineBytes_) {
            overlong_ = true;
            line_.clear();
            line_.shrink_to_fit();
            continue;
        }
        line_.push_back(c);
    }
}

void LineSplitter::finish() {
    if (pending_) endLine();
    afterCr_ = false;
}

void LineSplitter::endLine() {
    if (overlong_)
        ++droppedLines_;
    else
        onLine_(line_);
    line_.clear();
    overlong_ = false;
    pending_ = false;
}
