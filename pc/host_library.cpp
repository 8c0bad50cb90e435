#include "pc/host_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace pc {

void OpenHostLibrary(HostLibrary* library, const char* soname) {
    library->soname = soname;
    library->handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    library->failed = library->handle == nullptr;
    library->why[0] = '\0';
    if (library->failed) {
        const char* error = dlerror();
        std::snprintf(library->why, sizeof library->why, "cannot load %s: %s", soname,
                      error ? error : "unknown error");
    }
}

void* HostLibraryCall(HostLibrary* library, const char* name) {
    if (library->failed) return nullptr;
    void* call = dlsym(library->handle, name);
    if (call == nullptr) {
        library->failed = true;
        std::snprintf(library->why, sizeof library->why, "%s has no %s", library->soname, name);
    }
    return call;
}

bool KeepHostLibrary(HostLibrary* library, char* why, size_t whysize) {
    if (!library->failed) return true;
    if (library->handle != nullptr) dlclose(library->handle);
    if (why != nullptr && whysize > 0) std::snprintf(why, whysize, "%s", library->why);
    return false;
}

}  // namespace pc
