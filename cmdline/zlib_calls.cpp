#include "cmdline/zlib_calls.h"

#include "cmdline/library_calls.h"

#ifndef VEXO_ZLIB_SONAME
#define VEXO_ZLIB_SONAME "libz.so.1"
#endif

namespace {

ZlibCalls calls{};
bool loaded = false;

}  // namespace

const ZlibCalls* Zlib(char* why, size_t whysize) {
    if (loaded) return &calls;
    // Kept for the rest of the process: a later file may need it again.
    void* library = LoadLibraryCalls(VEXO_ZLIB_SONAME, why, whysize);
    if (library == nullptr) return nullptr;
    ZlibCalls c{};
    const bool bound =
        BindLibraryCall(library, VEXO_ZLIB_SONAME, "inflateInit2_", &c.inflate_init2, why,
                        whysize) &&
        BindLibraryCall(library, VEXO_ZLIB_SONAME, "inflate", &c.inflate_step, why, whysize) &&
        BindLibraryCall(library, VEXO_ZLIB_SONAME, "inflateReset", &c.inflate_reset, why,
                        whysize) &&
        BindLibraryCall(library, VEXO_ZLIB_SONAME, "inflateGetHeader", &c.inflate_get_header, why,
                        whysize) &&
        BindLibraryCall(library, VEXO_ZLIB_SONAME, "inflateEnd", &c.inflate_end, why, whysize);
    if (!bound) {
        UnloadLibraryCalls(library);
        return nullptr;
    }
    calls = c;
    loaded = true;
    return &calls;
}
