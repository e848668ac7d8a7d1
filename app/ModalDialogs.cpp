#include "app/ModalDialogs.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <vector>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace {

// The program's own dialogs in the toolkit's modal loop. The native ones are
// not found here (a message dialog is no real dialog of the toolkit's; on GTK
// the file chooser is not in the list of windows): they are ended below.
int endToolkitDialogs(std::vector<void*>& ended) {
    std::vector<wxDialog*> modal;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) modal.push_back(dialog);
    }
    for (wxDialog* dialog : modal) {
        dialog->EndModal(wxID_CANCEL);
        ended.push_back(dialog->GetHandle());
    }
    return static_cast<int>(modal.size());
}

#ifdef __WXGTK__
// The native toolkit's calls, looked up in the toolkit that is already
// loaded: the build has no headers of its own for it. Only what is used here
// is declared, as the C library defines it: a list node is (data, next,
// previous); a type is a machine word; a response is an int, -4 the one for
// a window that was closed.
namespace native {
struct ListNode {
    void* data;
    ListNode* next;
    ListNode* previous;
};
using TypeId = unsigned long;
using ListToplevels = ListNode* (*)();
using FreeList = void (*)(ListNode*);
using DialogType = TypeId (*)();
using InstanceIsA = int (*)(void* instance, TypeId type);
using Respond = void (*)(void* dialog, int response);
constexpr int kResponseWindowClosed = -4;

template <typename Function>
Function find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}
}  // namespace native

// Native dialogs, such as a message box run by the native toolkit's own
// dialog loop, are ended with the response their close button gives. Those
// already ended above are left alone: they would be ended twice.
int endNativeDialogs(const std::vector<void*>& alreadyEnded) {
    static const auto listToplevels =
        native::find<native::ListToplevels>("gtk_window_list_toplevels");
    static const auto freeList = native::find<native::FreeList>("g_list_free");
    static const auto dialogType = native::find<native::DialogType>("gtk_dialog_get_type");
    static const auto isA = native::find<native::InstanceIsA>("g_type_check_instance_is_a");
    static const auto respond = native::find<native::Respond>("gtk_dialog_response");
    if (!listToplevels || !freeList || !dialogType || !isA || !respond) return 0;

    // Collected first: a response runs handlers, and the list is not ours
    // to walk while they run.
    std::vector<void*> dialogs;
    native::ListNode* toplevels = listToplevels();
    for (native::ListNode* node = toplevels; node; node = node->next)
        if (node->data && isA(node->data, dialogType()) &&
            std::find(alreadyEnded.begin(), alreadyEnded.end(), node->data) == alreadyEnded.end())
            dialogs.push_back(node->data);
    freeList(toplevels);
    for (void* dialog : dialogs) respond(dialog, native::kResponseWindowClosed);
    return static_cast<int>(dialogs.size());
}
#else
int endNativeDialogs(const std::vector<void*>&) {
    return 0;
}
#endif

}  // namespace

int endModalDialogs() {
    std::vector<void*> ended;
    const int toolkit = endToolkitDialogs(ended);
    return toolkit + endNativeDialogs(ended);
}
