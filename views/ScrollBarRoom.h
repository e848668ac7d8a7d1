#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// Keeps each of a window's own scroll bars off the screen while the window,
// at the given outer size, has no room for it: thinner than the bar, or
// shorter along it than the bar's shortest length (arrows, trough and thumb)
// plus what the other bar takes. GTK squeezes a bar into whatever it is
// given and complains at every layout while it is too short. Called with the
// size a window is about to take, before the toolkit lays it out.
void fitScrollBarsToRoom(wxWindow* window, const wxSize& size);
