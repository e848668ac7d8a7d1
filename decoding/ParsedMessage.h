#pragma once

#include <array>
#include <memory>
#include <vector>

#include "capture/CanFrame.h"
#include "decoding/MessageFrag.h"

// The detailed decoding of one frame: a copy of the frame and up to 50 lines
// of up to 20 fragments. Readers walk it with getFrag: a line ends at its
// first empty position, the message at the first line with nothing at 0.
class ParsedMessage {
public:
    static constexpr int kMaxLines = 50;
    static constexpr int kMaxFrags = 20;
    static constexpr int kFirstLines = 8;

    explicit ParsedMessage(const CanFrame& frame) : frame(frame) {}
    virtual ~ParsedMessage() = default;

    virtual CanFrame* getFrame() { return &frame; }
    virtual MessageFrag* getFrag(int line, int position) const;

    virtual void newLine(int firstByte, int byteCount, const wxString& text, int style);
    virtual void newLine(int byte, const wxString& text, int style);
    virtual void newLine(const wxString& text, int style);
    virtual void startLine(MessageFrag* frag);
    virtual void addFrag(MessageFrag* frag, int line, int position);
    virtual void appendFrag(int firstByte, int byteCount, const wxString& text, int style);
    virtual void appendFrag(int byte, const wxString& text, int style);
    virtual void appendFrag(const wxString& text, int style);
    virtual void appendFrag(MessageFrag* frag);

    CanFrame frame;
    // Lines are made as fragments reach them: most decodes fill a few, and a
    // decode runs for every frame shown, so no room is set aside (and
    // cleared, and walked when freed) for lines never used.
    std::vector<std::array<std::unique_ptr<MessageFrag>, kMaxFrags>> frags;
    int lineCount = 0;
    int fragCount = 0;
};
