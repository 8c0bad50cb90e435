#include "cmdline/zlib_calls.h"

#include <dlfcn.h>

#include <cstdio>

#ifndef VEXO_ZLIB_SONAME
#define VEXO_ZLIB_SONAME "libz.so.1"
#endif

namespace {

ZlibCalls calls{};
bool loaded = false;

template <typename Call>
bool Bind(void* library, const char* name, Call* call, char* why, size_t whysize) {
    *call = reinterpret_cast<Call>(dlsym(library, name));
    if (*call == nullptr) std::snprintf(why, whysize, "%s has no %s", VEXO_ZLIB_SONAME, name);
    return *call != nullptr;
}

}  // namespace

const ZlibCalls* Zlib(char* why, size_t whysize) {
    if (loaded) return &calls;
    // Kept for the rest of the process: a later file may need it again.
    void* library = dlopen(VEXO_ZLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        std::snprintf(why, whysize, "cannot load %s: %s", VEXO_ZLIB_SONAME,
                      error ? error : "unknown error");
        return nullptr;
    }
    ZlibCalls c{};
    const bool bound = Bind(library, "inflateInit2_", &c.inflate_init2, why, whysize) &&
                       Bind(library, "inflate", &c.inflate_step, why, whysize) &&
                       Bind(library, "inflateReset", &c.inflate_reset, why, whysize) &&
                       Bind(library, "inflateGetHeader", &c.inflate_get_header, why, whysize) &&
                       Bind(library, "inflateEnd", &c.inflate_end, why, whysize);
    if (!bound) {
        dlclose(library);
        return nullptr;
    }
    calls = c;
    loaded = true;
    return &calls;
}
