/*
 * Builds decoded lines as a grid of owned fragments: newLine puts a fragment at position 0 of the
 * next line, and appendFrag puts one after the last fragment of the current line. Both go through
 * addFrag, which takes ownership of the pointer at once. lineCount and fragCount record where the
 * next fragment goes, so appendFrag needs a newLine before it.
 */
#include "decoding/ParsedMessage.h"

#include <wx/log.h>

MessageFrag* ParsedMessage::getFrag(int line, int position) const {
    // An out-of-range line or position gives null, and so does a slot that was never filled.
    if (line < 0 || line >= static_cast<int>(frags.size()) || position < 0 ||
        position >= kMaxFrags)
        return nullptr;
    return frags[line][position].get();
}

void ParsedMessage::newLine(int firstByte, int byteCount, const wxString& text, int style) {
    startLine(new MessageFrag(firstByte, byteCount, text, style));
}

void ParsedMessage::newLine(int byte, const wxString& text, int style) {
    startLine(new MessageFrag(byte, text, style));
}

void ParsedMessage::newLine(const wxString& text, int style) {
    startLine(new MessageFrag(text, style));
}

void ParsedMessage::startLine(MessageFrag* frag) {
    addFrag(frag, lineCount, 0);
    lineCount += 1;
    fragCount = 1;
}

void ParsedMessage::addFrag(MessageFrag* frag, int line, int position) {
    // Ownership is taken before the range check, so a rejected fragment is deleted instead of
    // leaked.
    std::unique_ptr<MessageFrag> owned(frag);
    if (line < 0 || line >= kMaxLines || position < 0 || position >= kMaxFrags) {
        wxLogError("Internal error:  ParsedMessage::addFrag with illegal index %d,%d", line,
                   position);
        return;
    }
    if (line >= static_cast<int>(frags.size())) {
        // Room for the lines a typical decode fills, made once rather than
        // grown line by line.
        if (frags.capacity() == 0) frags.reserve(kFirstLines);
        // Resizing to line + 1 creates any skipped lines as empty rows, whose slots read back as
        // null.
        frags.resize(line + 1);
    }
    frags[line][position] = std::move(owned);
}

void ParsedMessage::appendFrag(int firstByte, int byteCount, const wxString& text, int style) {
    appendFrag(new MessageFrag(firstByte, byteCount, text, style));
}

void ParsedMessage::appendFrag(int byte, const wxString& text, int style) {
    appendFrag(new MessageFrag(byte, text, style));
}

void ParsedMessage::appendFrag(const wxString& text, int style) {
    appendFrag(new MessageFrag(text, style));
}

void ParsedMessage::appendFrag(MessageFrag* frag) {
    // Before any newLine, lineCount is 0 and the line becomes -1, which addFrag rejects with a
    // logged error.
    addFrag(frag, lineCount - 1, fragCount);
    fragCount += 1;
}
