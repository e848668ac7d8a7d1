#include "tools/FileDialogPath.h"

#include <wx/filedlg.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <string>

#include "capture/FileNames.h"

namespace {

#ifdef __WXGTK__
// The chooser's own file name, as the bytes the system holds; empty when
// there is none. Its functions are looked up in the toolkit that is already
// loaded, so the build needs no GTK headers of its own.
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
    // The toolkit's path is text: empty for a name that is not UTF-8, and a
    // real character from U+100000 to U+1000FF in it would be taken for the
    // byte it stands in for, naming another file. So the chooser's bytes come
    // first; the text serves only without them, and then through its UTF-8.
    const wxString native = nativePath(dialog);
    if (!native.empty()) return native;
    return fileNameFromBytes(std::string(dialog.GetPath().utf8_str()));
}
