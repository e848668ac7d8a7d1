#pragma once

#include <wx/dynarray.h>
#include <wx/string.h>

#include "capture/CanFrame.h"
#include "capture/FrameTracker.h"

class ParsedMessage;

// The decoder interface, and the plain CAN decoder itself. Protocol decoders
// derive from it and fall back on plainDecode for frames that they do not
// claim. Decoding never throws and never clears a flag bit: problems set
// FLAG_ERROR or FLAG_WARNING on the frame that it is given.
class Parser : public FrameTracker {
public:
    virtual wxString parse(CanFrame& frame, ParsedMessage* detail);
    ~Parser() override = default;
    virtual void reset() {}
    void track(int32_t, CanFrame*) override {}
    void storeCleared() override {}
    wxString summary(CanFrame& frame) { return parse(frame, nullptr); }
    virtual ParsedMessage* parseDetail(CanFrame& frame);
    virtual void relatedMessages(int32_t index, wxArrayInt& out);

    // The plain CAN decoding, shared by every decoder.
    static wxString plainDecode(CanFrame& frame, ParsedMessage* detail);
    // Flag bits 0-3 and 4-8 read as signed 4- and 5-bit numbers.
    static int signedType(const CanFrame& frame);
    static int signedLength(const CanFrame& frame);
};
