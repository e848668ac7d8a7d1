#include "views/FragStyle.h"

#include <wx/gdicmn.h>

const FragStyle& fragStyle(int style) {
    // Built on first use (the colour database needs the toolkit) and kept.
    static const FragStyle styles[4] = {
        {*wxBLACK, *wxWHITE},
        {*wxBLUE, *wxWHITE},
        {wxColour(213, 110, 57), *wxWHITE},
        {*wxRED, *wxWHITE},
    };
    if (style < 0 || style > 3) style = 3;
    return styles[style];
}
