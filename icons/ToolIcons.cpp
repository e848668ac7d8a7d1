/*
 * Keeps the toolbar icons as XPM string tables compiled into the program and maps icon file paths
 * to them. Each table follows the XPM layout: a header string, one string per colour, then one
 * string per pixel row. toolIconXpm is the only way in: it looks a path up in the icons table and
 * returns the matching table, or null when the path is not listed, so callers must handle a
 * missing icon.
 */
#include "icons/ToolIcons.h"

#include <cstring>

namespace {

// An open folder.
const char* const openXpm[] = {
    "16 16 5 1",
    "  c None",
    ". c #6B4E0F",
    "+ c #E8B84A",
    "@ c #F6D77E",
    "# c #C8962C",
    "                ",
    "                ",
    " ....           ",
    ".++++.          ",
    ".+++++......    ",
    ".++++++++++.    ",
    ".+++........... ",
    ".++.@@@@@@@@@@. ",
    ".++.@@@@@@@@@.  ",
    ".+.@@@@@@@@@@.  ",
    ".+.@@@@@@@@@.   ",
    "..@@@@@@@@@@.   ",
    "..@@@@@@@@@.    ",
    ".############.  ",
    "..............  ",
    "                ",
};

// A floppy disk.
const char* const saveXpm[] = {
    "16 16 5 1",
    "  c None",
    ". c #1B2F5E",
    "+ c #3A62B8",
    "@ c #FFFFFF",
    "# c #A9B4C8",
    "                ",
    " .............  ",
    " .+@@@@@@@@@+.. ",
    " .+@@@@@@@@@+.+.",
    " .+@@@@@@@@@+.+.",
    " .+@@@@@@@@@+.+.",
    " .+@@@@@@@@@+.+.",
    " .++++++++++++.+",
    " .++++++++++++.+",
    " .+++######+++.+",
    " .+++#..###+++.+",
    " .+++#..###+++.+",
    " .+++#..###+++.+",
    " .+++######+++.+",
    "  ..............",
    "                ",
};

// Play: a green triangle pointing right.
const char* const playXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #145A14",
    "+ c #2EB82E",
    "                ",
    "   .            ",
    "   ..           ",
    "   .+..         ",
    "   .+++..       ",
    "   .+++++..     ",
    "   .+++++++..   ",
    "   .+++++++++.. ",
    "   .+++++++++.. ",
    "   .+++++++..   ",
    "   .+++++..     ",
    "   .+++..       ",
    "   .+..         ",
    "   ..           ",
    "   .            ",
    "                ",
};

// Stop: a red square.
const char* const stopXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #6E0F0F",
    "+ c #D63A3A",
    "                ",
    "                ",
    "                ",
    "   ..........   ",
    "   .++++++++.   ",
    "   .++++++++.   ",
    "   .++++++++.   ",
    "   .++++++++.   ",
    "   .++++++++.   ",
    "   .++++++++.   ",
    "   .++++++++.   ",
    "   .++++++++.   ",
    "   ..........   ",
    "                ",
    "                ",
    "                ",
};

// Clear: a page of list lines with a red cross over it.
const char* const clearXpm[] = {
    "16 16 5 1",
    "  c None",
    ". c #505050",
    "+ c #FFFFFF",
    "@ c #A0A0A0",
    "# c #D11F1F",
    "                ",
    " ..........     ",
    " .+@@@@@@+.     ",
    " .++++++++.     ",
    " .+@@@@@@+.     ",
    " .++++++++.     ",
    " .+@@@@@@+.     ",
    " .++++##++.   ##",
    " .+@@@@##+.  ## ",
    " .++++++##. ##  ",
    " .+@@@@@@####   ",
    " .++++++++##    ",
    " ........####   ",
    "        ##  ##  ",
    "       ##    ## ",
    "      ##      ##",
};

// Filter: a funnel.
const char* const filterXpm[] = {
    "16 16 4 1",
    "  c None",
    ". c #1F3A68",
    "+ c #6F9BE0",
    "@ c #BFD6FA",
    "                ",
    " .............. ",
    " .@@@@@@@@@@@@. ",
    "  .++++++++++.  ",
    "   .++++++++.   ",
    "    .++++++.    ",
    "     .++++.     ",
    "      .++.      ",
    "      .++.      ",
    "      .++.      ",
    "      .++.      ",
    "      .++.      ",
    "      .++..     ",
    "      .++..     ",
    "       ....     ",
    "                ",
};

// Delta time: a Greek capital delta beside a small clock face.
const char* const deltaXpm[] = {
    "16 16 4 1",
    "  c None",
    ". c #202020",
    "+ c #FFFFFF",
    "@ c #2D6BD1",
    "                ",
    "    .           ",
    "    .           ",
    "   . .          ",
    "   . .          ",
    "  .   .         ",
    "  .   .  ....   ",
    " .     ..++@+.. ",
    " .......+++@++. ",
    "       .+++@++. ",
    "       .+++@@@. ",
    "       .++++++. ",
    "       .++++++. ",
    "        ......  ",
    "                ",
    "                ",
};

// The pairs form a fixed list searched in order, so if two entries shared a name, the first would
// win.
const struct {
    // The exact path text a caller must pass; matching is case-sensitive and includes the
    // directory.
    const char* name;
    // Points at one of the tables above; each table lives for the whole program, so the returned
    // pointer never dangles.
    const char* const* xpm;
} icons[] = {
    {"icons/stock_open.png", openXpm},
    {"icons/stock_save.png", saveXpm},
    {"icons/stock_media-play.png", playXpm},
    {"icons/stock_media-stop.png", stopXpm},
    {"icons/stock_close.png", clearXpm},
    {"icons/stock_standard-filter.png", filterXpm},
    {"icons/delta_time.png", deltaXpm},
};

}  // namespace

// Returns the built-in XPM for a known icon path, e.g. "icons/stock_open.png" gives openXpm.
const char* const* toolIconXpm(const wxString& name) {
    // A linear scan fits a list this short, and wxString compares equal only on identical text.
    for (const auto& icon : icons)
        if (name == icon.name) return icon.xpm;
    // An unknown path gives null rather than a default icon.
    return nullptr;
}
