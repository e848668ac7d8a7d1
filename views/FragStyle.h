#pragma once

#include <wx/colour.h>

// The four colour pairs (text on background) in which decoded text is drawn:
// 0 black, 1 blue, 2 orange, 3 red, each on white. Out-of-range styles are 3.
struct FragStyle {
    wxColour text;
    wxColour background;
};

const FragStyle& fragStyle(int style);
