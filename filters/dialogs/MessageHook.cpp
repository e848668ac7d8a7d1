/*
 * Sends every filter-dialog message box through one replaceable hook, which falls back to
 * wxMessageBox while the hook is empty.
 */
#include "filters/dialogs/MessageHook.h"

#include <wx/msgdlg.h>

namespace {
MessageHook& currentHook() {
    // A function-local static is built on first use, before any call can reach it.
    static MessageHook hook;
    return hook;
}
}  // namespace

int showMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
    if (currentHook()) return currentHook()(text, caption, style, parent);
    return wxMessageBox(text, caption, style, parent);
}

MessageHook setMessageHook(MessageHook hook) {
    // The moved-from hook is overwritten immediately, so no empty-but-live state remains.
    MessageHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}
