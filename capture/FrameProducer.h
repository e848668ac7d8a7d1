#pragma once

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
};
