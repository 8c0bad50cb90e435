#include "front/script/png_calls.h"

#include <dlfcn.h>

#ifndef VEXO_PNG_SONAME
#define VEXO_PNG_SONAME "libpng16.so.16"
#endif

namespace front {

namespace {

PngCalls calls{};
bool loaded = false;

template <typename Call>
bool Bind(void* library, const char* name, Call* call, std::string* why) {
    *call = reinterpret_cast<Call>(dlsym(library, name));
    if (*call == nullptr && why) *why = std::string(VEXO_PNG_SONAME " has no ") + name;
    return *call != nullptr;
}

}  // namespace

const PngCalls* Png(std::string* why) {
    if (loaded) return &calls;
    void* library = dlopen(VEXO_PNG_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        if (why) *why = std::string("cannot load " VEXO_PNG_SONAME ": ") + (error ? error : "");
        return nullptr;
    }
    PngCalls c{};
    const bool bound =
        Bind(library, "png_image_write_to_stdio", &c.write_to_stdio, why) &&
        Bind(library, "png_image_begin_read_from_file", &c.begin_read_from_file, why) &&
        Bind(library, "png_image_finish_read", &c.finish_read, why) &&
        Bind(library, "png_image_free", &c.free, why);
    if (!bound) {
        dlclose(library);
        return nullptr;
    }
    calls = c;
    loaded = true;
    return &calls;
}

}  // namespace front
