#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a plain download needs from the head of an HTTP response.
struct HttpResponseHead {
    int status = 0;
    bool hasLength = false;
    uint64_t contentLength = 0;
    bool encoded = false;  // a transfer coding other than "identity" (e.g. chunked)
};

// Where the head in `received` ends: the offset of the first body byte, just
// past the empty line; npos while the empty line has not arrived yet. Lines
// may end in CR LF or LF alone.
size_t findHttpBodyStart(const std::string& received);

// Reads the status line and header fields of `head` (the bytes before the
// body). False when it is not the head of an HTTP response or its
// Content-Length cannot be read.
bool parseHttpResponseHead(const std::string& head, HttpResponseHead& out);
