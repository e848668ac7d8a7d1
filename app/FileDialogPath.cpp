#include "app/FileDialogPath.h"

#include <wx/filedlg.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include "capture/FileNames.h"

namespace {

#ifdef __WXGTK__
// The chooser's own file name, as the bytes the system holds. Its functions
// are looked up in the toolkit that is already loaded, so the build needs no
// GTK headers of its own.
wxString nativePath(const wxFileDialog& dialog) {
    using GetFilename = char* (*)(void*);
    using Free = void (*)(void*);
    static const auto getFilename =
        reinterpret_cast<GetFilename>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
    static const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    if (!getFilename || !release || !dialog.GetHandle()) return wxString();
    char* bytes = getFilename(dialog.GetHandle());
    if (!bytes) return wxString();
    const wxString path = fileNameFromBytes(bytes);
    release(bytes);
    return path;
}
#else
wxString nativePath(const wxFileDialog&) {
    return wxString();
}
#endif

}  // namespace

wxString chosenPath(const wxFileDialog& dialog) {
    const wxString path = dialog.GetPath();
    return path.empty() ? nativePath(dialog) : path;
}
