/*
 * Wraps dlopen, dlsym and dlclose so that a failed load or lookup gives null and a reason in the
 * caller's buffer.
 */
#include "cmdline/library_calls.h"

#include <dlfcn.h>

#include <cstdio>

void* LoadLibraryCalls(const char* soname, char* why, size_t whysize) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Reading dlerror clears it, so its answer is kept for both uses.
        const char* error = dlerror();
        std::snprintf(why, whysize, "cannot load %s: %s", soname, error ? error : "unknown error");
    }
    return library;
}

void* LibraryCall(void* library, const char* soname, const char* name, char* why, size_t whysize) {
    void* call = dlsym(library, name);
    if (call == nullptr) std::snprintf(why, whysize, "%s has no %s", soname, name);
    return call;
}

void UnloadLibraryCalls(void* library) {
    dlclose(library);
}
