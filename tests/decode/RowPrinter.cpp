/*
 * Prints the frames in the store as tab-separated text. printAll takes the store's range and uses
 * the first frame's time as the base, then for each index prints a summary row and, with the
 * detail option, the detail fragments. Summaries, related indexes and details come from the
 * parser; the time and identifier columns come from the row text helpers.
 */
#include "tests/decode/RowPrinter.h"

#include <wx/dynarray.h>

#include <cstdio>
#include <memory>

#include "capture/MessageStore.h"
#include "capture/RowText.h"
#include "decoding/ParsedMessage.h"
#include "decoding/Parser.h"

namespace {

// Everything goes through C's standard output, where the decoders print
// their diagnostic lines, so the two keep their order.
void put(const wxString& text) {
    std::fputs(static_cast<const char*>(text.utf8_str()), stdout);
}

// An error flag wins over a warning; 1 is never returned.
int rowKind(uint32_t flags) {
    if (flags & FLAG_ERROR) return 3;
    if (flags & FLAG_WARNING) return 2;
    return 0;
}

}  // namespace

RowPrinter::RowPrinter(MessageStore& store, Parser& parser, const DecodeOptions& options)
    : store_(store), parser_(parser), options_(options) {}

void RowPrinter::printAll() {
    int32_t first = 0;
    int32_t last = -1;
    store_.getRange(&first, &last);
    CanFrame base;
    // When the first frame cannot be read, nothing is printed and stdout is not flushed.
    if (!store_.get(first, base)) return;
    // Counted wide: the last index may be 2147483647, past which an int32_t
    // cannot step.
    for (int64_t index = first; index <= last; ++index) {
        printRow(static_cast<int32_t>(index), base.timestamp);
        if (options_.detail) printDetail(static_cast<int32_t>(index));
    }
    std::fflush(stdout);
}

void RowPrinter::printRow(int32_t index, uint32_t baseTime) {
    CanFrame frame;
    if (!store_.get(index, frame)) return;
    CanFrame previous;
    // Index 0 has no previous frame; the previous frame feeds the delta time column.
    const bool hasPrevious = index > 0 && store_.get(index - 1, previous);
    const wxString summary = parser_.summary(frame);
    wxString time =
        timeColumnText(frame, hasPrevious ? &previous : nullptr, options_.delta, baseTime);
    // Only the right end is trimmed, dropping the column's trailing spaces.
    time.Trim(true);
    wxString row = wxString::Format("%d\t", index) + time + "\t" + idColumnText(frame) + "\t" +
                   summary + wxString::Format("\t%d", rowKind(frame.flags));
    if (options_.related) {
        wxArrayInt related;
        parser_.relatedMessages(index, related);
        row += "\trelated=";
        for (size_t i = 0; i < related.size(); ++i)
            row += wxString::Format(i ? ",%d" : "%d", related[i]);
    }
    put(row + "\n");
}

void RowPrinter::printDetail(int32_t index) {
    CanFrame frame;
    if (!store_.get(index, frame)) return;
    std::unique_ptr<ParsedMessage> detail(parser_.parseDetail(frame));
    if (!detail) return;
    // A line exists while its first fragment does, and its fragments run until getFrag returns
    // null.
    for (int line = 0; detail->getFrag(line, 0); ++line) {
        for (int position = 0; const MessageFrag* frag = detail->getFrag(line, position);
             ++position) {
            put(wxString::Format("\t%d.%d\t%d\t%d\t%d\t", line, position, frag->firstByte,
                                 frag->byteCount, frag->style) +
                frag->text + "\n");
        }
    }
}
