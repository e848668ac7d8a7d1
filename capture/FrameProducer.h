#pragma once

#include <wx/string.h>

struct CanFrame;

// A source of frames that a reader thread pumps: a card port or a log file.
class FrameProducer {
public:
    virtual ~FrameProducer() = default;
    // True when a frame was produced into the argument; false when none is
    // there yet (the caller asks again). May throw DraveloError, and
    // EndOfFileException when a source that does not follow its file is used up.
    virtual bool getFrame(CanFrame& frame) {
        (void)frame;
        return false;
    }
    // The text that tells the user this source can give no more frames for
    // the reason given, worded as its other read errors are (its kind, the
    // name it shows). The reason alone for a source without a kind.
    virtual wxString failureText(const wxString& reason) const { return reason; }
};
