#pragma once

#include <cstdint>

#include "tests/decode/DecodeOptions.h"

class MessageStore;
class Parser;

// Prints every stored frame as the message list would show it, one line of
// tab-separated fields: index, time, identifier, summary, row kind (3 error,
// 2 warning, 0 otherwise) and, when asked, the related indexes; then, when
// asked, one line per fragment of the detail decode.
class RowPrinter {
public:
    RowPrinter(MessageStore& store, Parser& parser, const DecodeOptions& options);
    void printAll();

private:
    void printRow(int32_t index, uint32_t baseTime);
    void printDetail(int32_t index);

    MessageStore& store_;
    Parser& parser_;
    const DecodeOptions& options_;
};
