#pragma once

// Ends every dialog that runs modally now, as if the user had closed it:
// dialogs of the program shown with ShowModal get Cancel, and the native
// toolkit's own dialogs (message boxes, which run in the native toolkit's
// loop, and the file chooser) get the response of their window being closed.
// Each dialog's loop returns once control is back in it, not during this
// call. Returns how many were ended.
int endModalDialogs();
