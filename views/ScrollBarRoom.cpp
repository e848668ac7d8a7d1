#include "views/ScrollBarRoom.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <dlfcn.h>

namespace {
// The native toolkit's calls, looked up in the toolkit that is already
// loaded: the build has no headers of its own for it. Only what is used here
// is declared, as the C library defines it. A bar's policy is 1 (shown when
// the content does not fit) or 0 (always shown) while it has room, and 3
// while it has none: hidden, without the window growing to its content as it
// would with 2.
using TypeId = unsigned long;
using ScrolledType = TypeId (*)();
using InstanceIsA = int (*)(void* instance, TypeId type);
using GetBar = void* (*)(void* scrolled);
using PreferredSize = void (*)(void* widget, int* minimum, int* natural);
using GetPolicy = void (*)(void* scrolled, int* horizontal, int* vertical);
using SetPolicy = void (*)(void* scrolled, int horizontal, int vertical);
constexpr int kPolicyAlways = 0;
constexpr int kPolicyAutomatic = 1;
constexpr int kPolicyExternal = 3;

template <typename Function>
Function find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

struct Bar {
    int length = 0;     // the shortest it can be drawn
    int thickness = 0;  // the room it takes across
};
}  // namespace

void fitScrollBarsToRoom(wxWindow* window, const wxSize& size) {
    static const auto scrolledType = find<ScrolledType>("gtk_scrolled_window_get_type");
    static const auto isA = find<InstanceIsA>("g_type_check_instance_is_a");
    static const auto hBar = find<GetBar>("gtk_scrolled_window_get_hscrollbar");
    static const auto vBar = find<GetBar>("gtk_scrolled_window_get_vscrollbar");
    static const auto width = find<PreferredSize>("gtk_widget_get_preferred_width");
    static const auto height = find<PreferredSize>("gtk_widget_get_preferred_height");
    static const auto getPolicy = find<GetPolicy>("gtk_scrolled_window_get_policy");
    static const auto setPolicy = find<SetPolicy>("gtk_scrolled_window_set_policy");
    if (!scrolledType || !isA || !hBar || !vBar || !width || !height || !getPolicy || !setPolicy)
        return;
    void* scrolled = window->GetHandle();
    if (!scrolled || !isA(scrolled, scrolledType())) return;

    Bar h;
    Bar v;
    int natural = 0;
    if (void* bar = hBar(scrolled)) {
        width(bar, &h.length, &natural);
        height(bar, &h.thickness, &natural);
    }
    if (void* bar = vBar(scrolled)) {
        height(bar, &v.length, &natural);
        width(bar, &v.thickness, &natural);
    }
    // A bar has room when the window is as thick as the bar and, along it,
    // as long as the bar's shortest length plus what the other bar takes,
    // which is counted in while that one may be shown at all.
    const int w = size.GetWidth();
    const int ht = size.GetHeight();
    const bool hScrolls = window->HasFlag(wxHSCROLL) && h.length > 0;
    const bool vScrolls = window->HasFlag(wxVSCROLL) && v.length > 0;
    bool vFits = vScrolls && w >= v.thickness && ht - (hScrolls ? h.thickness : 0) >= v.length;
    const bool hFits = hScrolls && ht >= h.thickness && w - (vFits ? v.thickness : 0) >= h.length;
    if (!hFits) vFits = vScrolls && w >= v.thickness && ht >= v.length;

    // A bar the window was not made with stays as the library keeps it.
    int hPolicy = 0;
    int vPolicy = 0;
    getPolicy(scrolled, &hPolicy, &vPolicy);
    const int shown = window->HasFlag(wxALWAYS_SHOW_SB) ? kPolicyAlways : kPolicyAutomatic;
    if (hScrolls) hPolicy = hFits ? shown : kPolicyExternal;
    if (vScrolls) vPolicy = vFits ? shown : kPolicyExternal;
    setPolicy(scrolled, hPolicy, vPolicy);
}

#else

void fitScrollBarsToRoom(wxWindow*, const wxSize&) {}

#endif
