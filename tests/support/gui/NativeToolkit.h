#pragma once

#include <dlfcn.h>

// One of the toolkit's own functions, found in the process that wxWidgets
// has already loaded them into (the build has no GTK headers of its own);
// null when it is not there.
template <class F>
F gtkFunction(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
