#pragma once

#include <wx/string.h>

#include <memory>
#include <string_view>

#include "capture/FrameProducer.h"
#include "capture/LineReader.h"
#include "capture/LogParserXRB.h"

// A log file as a frame source: one line at a time, through LogParserXRB.
// Runs only on its reader thread.
class LogReader : public FrameProducer {
public:
    // Opens the file for reading (the name as FileNames.h carries it; messages
    // show it with replacements for its stray bytes). With stopAtEnd the
    // source throws EndOfFileException once the file is used up; without it,
    // it follows the file as it grows. A FIFO is read as it is written and
    // is used up once its writers have gone. Throws DraveloError 12 when it
    // cannot be opened or is neither a regular file nor a FIFO; it never waits.
    static std::unique_ptr<LogReader> open(const wxString& fileName, bool stopAtEnd);
    ~LogReader() override;

    // A line that is not a frame gives false. A read that fails closes the
    // file and throws SourceFailure "Error reading log file: " with the name
    // and the system's text. DraveloError 4 once the file has been closed.
    bool getFrame(CanFrame& frame) override;
    // "Error reading log file: ", the name as shown, ": " and the reason.
    wxString failureText(const wxString& reason) const override;

private:
    LogReader(int fd, bool stopAtEnd, bool fifo, const wxString& shownName);
    void close();
    void failIfReadFailed();
    bool nextFifoLine(std::string_view& line);

    int fd_;
    bool stopAtEnd_;
    bool fifo_;
    bool writerCame_ = false;  // a FIFO has had a writer since it was opened
    bool fifoEnded_ = false;   // and every writer has gone
    wxString shownName_;  // the name as messages show it
    std::unique_ptr<LineReader> lines_;
    std::unique_ptr<LogParserXRB> parser_;
};
