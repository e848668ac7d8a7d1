/*
 * Drives a window's horizontal scroll bar with simulated pointer events and reads pixels back from
 * the screen, reaching GTK through symbols looked up at run time. ProgramScrollBars changes
 * process-wide toolkit state in its constructor (an environment variable, a screen-wide style with
 * arrow steppers, the animation setting) and its destructor restores it, so it must exist before
 * the windows it should affect are made. HorizontalBarDriver takes the bar's screen rectangle from
 * the gap between the window's whole and client size, and places the arrows and the thumb from
 * that rectangle and the window's scroll position, range and thumb size.
 */
#include "tests/support/gui/ScrollBarDriver.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "tests/support/gui/GuiPump.h"
#include "tests/support/gui/NativeToolkit.h"

ProgramScrollBars::ProgramScrollBars() {
    // The toolkit reads this whenever it sets up a scroll bar, not only at
    // start-up, so it holds for the windows made from now on.
    if (const char* old = getenv("GTK_OVERLAY_SCROLLING")) {
        // A value already set is kept so the destructor can put it back instead of removing the
        // variable.
        hadOverlaySetting_ = true;
        overlaySetting_ = old;
    }
    setenv("GTK_OVERLAY_SCROLLING", "0", 1);

    auto cssNew = gtkFunction<void* (*)()>("gtk_css_provider_new");
    auto cssLoad =
        gtkFunction<int (*)(void*, const char*, long, void**)>("gtk_css_provider_load_from_data");
    auto screen = gtkFunction<void* (*)()>("gdk_screen_get_default");
    auto addStyle =
        gtkFunction<void (*)(void*, void*, unsigned)>("gtk_style_context_add_provider_for_screen");
    // On this early return arrowStyle_ stays null, which tells the destructor there is no style to
    // remove.
    if (!(cssNew && cssLoad && screen && addStyle)) {
        ADD_FAILURE() << "the toolkit's style functions are not there";
        return;
    }
    arrowStyle_ = cssNew();
    const char* css =
        "scrollbar { -GtkScrollbar-has-backward-stepper: true; -GtkScrollbar-has-forward-stepper: "
        "true; }";
    // A length of -1 tells GTK the text ends at its zero byte.
    if (!cssLoad(arrowStyle_, css, -1, nullptr))
        ADD_FAILURE() << "the toolkit refused the arrow style";
    const unsigned userPriority = 800;  // GTK_STYLE_PROVIDER_PRIORITY_USER
    addStyle(screen(), arrowStyle_, userPriority);
    // The replaced setting is kept for the destructor to restore.
    animations_ = setAnimations(false);
}

bool ProgramScrollBars::setAnimations(bool on) {
    auto settings = gtkFunction<void* (*)()>("gtk_settings_get_default");
    auto get = gtkFunction<void (*)(void*, const char*, ...)>("g_object_get");
    auto set = gtkFunction<void (*)(void*, const char*, ...)>("g_object_set");
    if (!(settings && get && set)) {
        ADD_FAILURE() << "the toolkit's settings are not there";
        return on;
    }
    // The trailing null in each call ends the property list of the variadic GLib call.
    int before = 0;  // a gboolean
    get(settings(), "gtk-enable-animations", &before, nullptr);
    set(settings(), "gtk-enable-animations", on ? 1 : 0, nullptr);
    return before != 0;
}

ProgramScrollBars::~ProgramScrollBars() {
    setAnimations(animations_);
    if (hadOverlaySetting_)
        setenv("GTK_OVERLAY_SCROLLING", overlaySetting_.c_str(), 1);
    else
        unsetenv("GTK_OVERLAY_SCROLLING");
    // A null provider means the constructor returned before making one.
    if (!arrowStyle_) return;
    auto screen = gtkFunction<void* (*)()>("gdk_screen_get_default");
    auto removeStyle =
        gtkFunction<void (*)(void*, void*)>("gtk_style_context_remove_provider_for_screen");
    auto unref = gtkFunction<void (*)(void*)>("g_object_unref");
    if (removeStyle) removeStyle(screen(), arrowStyle_);
    if (unref) unref(arrowStyle_);
}

wxImage captureClientArea(wxWindow* window) {
    // ClientToScreen of the origin gives the client area's top-left corner in screen coordinates.
    return captureScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
}

wxImage captureScreen(const wxRect& area) {
    // Straight from the X server: wxScreenDC gave back pixels older than
    // what the screen showed.
    auto rootWindow = gtkFunction<void* (*)()>("gdk_get_default_root_window");
    auto fromWindow =
        gtkFunction<void* (*)(void*, int, int, int, int)>("gdk_pixbuf_get_from_window");
    auto pixels = gtkFunction<unsigned char* (*)(void*)>("gdk_pixbuf_get_pixels");
    auto rowStride = gtkFunction<int (*)(void*)>("gdk_pixbuf_get_rowstride");
    auto channels = gtkFunction<int (*)(void*)>("gdk_pixbuf_get_n_channels");
    auto unref = gtkFunction<void (*)(void*)>("g_object_unref");
    wxImage image(area.GetWidth(), area.GetHeight());
    if (!(rootWindow && fromWindow && pixels && rowStride && channels && unref)) {
        ADD_FAILURE() << "the toolkit's screen functions are not there";
        return image;
    }
    // The root window is read, so whatever lies on top of the window in that rectangle is what
    // comes back.
    void* pixbuf =
        fromWindow(rootWindow(), area.GetX(), area.GetY(), area.GetWidth(), area.GetHeight());
    if (!pixbuf) {
        ADD_FAILURE() << "the screen could not be read";
        return image;
    }
    const unsigned char* data = pixels(pixbuf);
    const int stride = rowStride(pixbuf);
    const int n = channels(pixbuf);
    for (int y = 0; y < area.GetHeight(); ++y)
        for (int x = 0; x < area.GetWidth(); ++x) {
            // Rows may be padded, so the stride rather than width times channels finds each row:
            // with 3 channels and a stride of 2104, pixel (2, 1) starts at byte 2104 + 6.
            const unsigned char* p = data + y * stride + x * n;
            // Only the first three channels are read, so any alpha channel is dropped.
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    unref(pixbuf);
    return image;
}

wxRect HorizontalBarDriver::barRect() const {
    const wxSize client = window_->GetClientSize();
    const wxSize whole = window_->GetSize();
    const wxPoint origin = window_->ClientToScreen(wxPoint(0, client.GetHeight()));
    // The bar is taken to sit just below the client area and fill the rest of the height: a
    // 400-high window with a 385-high client gives a 15-pixel bar starting at client y 385.
    return wxRect(origin, wxSize(client.GetWidth(), whole.GetHeight() - client.GetHeight()));
}

// The arrow buttons are square.
int HorizontalBarDriver::arrowLength() const {
    return barRect().GetHeight();
}

wxPoint HorizontalBarDriver::thumbCentre() const {
    const wxRect bar = barRect();
    // The trough is what is left of the bar between the two square arrows.
    const int trough = bar.GetWidth() - 2 * arrowLength();
    const double range = window_->GetScrollRange(wxHORIZONTAL);
    // The thumb's centre in scroll units is its position plus half its size, then scaled into the
    // trough: range 100, position 20 and thumb 10 give 25, which in a 300-pixel trough is 75
    // pixels past the left arrow.
    const double centre =
        window_->GetScrollPos(wxHORIZONTAL) + window_->GetScrollThumb(wxHORIZONTAL) / 2.0;
    return wxPoint(bar.GetLeft() + arrowLength() + static_cast<int>(trough * centre / range),
                   bar.GetTop() + bar.GetHeight() / 2);
}

void HorizontalBarDriver::moveTo(const wxPoint& p) {
    wxUIActionSimulator sim;
    sim.MouseMove(p);
    // The short pump lets the toolkit see the pointer arrive before the next press, move or
    // release.
    pumpEvents(30);
}

void HorizontalBarDriver::dragThumb(int dx) {
    wxUIActionSimulator sim;
    const wxPoint start = thumbCentre();
    moveTo(start);
    sim.MouseDown();
    pumpEvents(30);
    const int steps = 8;
    // The move is split into eight steps so the toolkit gets motion while the button is held; dx
    // of 40 gives offsets 5, 10, 15 and so on to 40, and the last step always lands on dx.
    for (int i = 1; i <= steps; ++i) moveTo(start + wxPoint(dx * i / steps, 0));
    sim.MouseUp();
    pumpEvents(30);
}

void HorizontalBarDriver::pressRightArrow() {
    const wxRect bar = barRect();
    // Half an arrow in from the right end of the bar, at its vertical middle.
    moveTo(wxPoint(bar.GetRight() - arrowLength() / 2, bar.GetTop() + bar.GetHeight() / 2));
    const int start = window_->GetScrollPos(wxHORIZONTAL);
    wxUIActionSimulator sim;
    sim.MouseDown();
    // The toolkit steps a moment after the press, and took a release sent
    // sooner as no step at all: hold on as a user does until the thumb moves.
    pumpUntil([this, start] { return window_->GetScrollPos(wxHORIZONTAL) != start; }, 2000);
    sim.MouseUp();
    pumpEvents(30);
}

void HorizontalBarDriver::clickTroughRightOfThumb(wxMouseButton button) {
    const wxRect bar = barRect();
    // Four pixels left of the right arrow, which is in the trough to the thumb's right only while
    // the thumb does not reach that far.
    moveTo(wxPoint(bar.GetRight() - arrowLength() - 4, bar.GetTop() + bar.GetHeight() / 2));
    wxUIActionSimulator sim;
    sim.MouseDown(button);
    pumpEvents(30);
    sim.MouseUp(button);
    pumpEvents(30);
}
