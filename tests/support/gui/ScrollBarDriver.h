#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/mousestate.h>
#include <wx/window.h>

#include <string>

// Drives a window's own horizontal scroll bar with real pointer events sent
// through the X server, as a user's mouse does, and reads back what the
// screen shows.
class HorizontalBarDriver {
public:
    explicit HorizontalBarDriver(wxWindow* window) : window_(window) {}

    // Press on the thumb, move it right by dx pixels, release.
    void dragThumb(int dx);
    // A press on the arrow at the right-hand end, held until the thumb
    // moves: a line step.
    void pressRightArrow();
    // A click in the trough, right of the thumb. While the toolkit's primary
    // button moves the thumb to the pointer (its default), the middle
    // button steps by a page.
    void clickTroughRightOfThumb(wxMouseButton button);

    // The bar in screen coordinates.
    wxRect barRect() const;
    // The thumb's centre in screen coordinates, from the bar's position.
    wxPoint thumbCentre() const;

private:
    int arrowLength() const;
    void moveTo(const wxPoint& p);

    wxWindow* window_;
};

// Scroll bars as the program shows them, for the windows made while this
// lives: always on screen beside the window rather than drawn over it
// (app/main.cpp asks the toolkit for that). Also with arrow buttons at their
// ends, which the default theme does not draw but others do, and without
// the toolkit's animations, so that a step is one change of position as it
// is for users who turn animations off; animated, a step is a run of small
// moves that a quick release cuts short.
class ProgramScrollBars {
public:
    ProgramScrollBars();
    ~ProgramScrollBars();
    ProgramScrollBars(const ProgramScrollBars&) = delete;
    ProgramScrollBars& operator=(const ProgramScrollBars&) = delete;

private:
    // Returns the setting it replaced.
    static bool setAnimations(bool on);

    bool hadOverlaySetting_ = false;
    std::string overlaySetting_;
    void* arrowStyle_ = nullptr;
    bool animations_ = true;
};

// What the screen shows in a window's client area now.
wxImage captureClientArea(wxWindow* window);
// What the screen shows in a rectangle of it (screen coordinates) now.
wxImage captureScreen(const wxRect& area);
