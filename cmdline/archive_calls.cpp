#include "cmdline/archive_calls.h"

#include <dlfcn.h>

#include <cstdio>

#ifndef VEXO_LIBARCHIVE_SONAME
#define VEXO_LIBARCHIVE_SONAME "libarchive.so.13"
#endif

namespace {

ArchiveCalls calls{};
bool loaded = false;

template <typename Call>
bool Bind(void* library, const char* name, Call* call, char* why, size_t whysize) {
    *call = reinterpret_cast<Call>(dlsym(library, name));
    if (*call == nullptr) std::snprintf(why, whysize, "%s has no %s", VEXO_LIBARCHIVE_SONAME, name);
    return *call != nullptr;
}

}  // namespace

const ArchiveCalls* Archive(char* why, size_t whysize) {
    if (loaded) return &calls;
    // Kept for the rest of the process: a later file may need it again.
    void* library = dlopen(VEXO_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        std::snprintf(why, whysize, "cannot load %s: %s", VEXO_LIBARCHIVE_SONAME,
                      error ? error : "unknown error");
        return nullptr;
    }
    ArchiveCalls c{};
    const bool bound =
        Bind(library, "archive_read_new", &c.read_new, why, whysize) &&
        Bind(library, "archive_read_support_filter_gzip", &c.support_filter_gzip, why, whysize) &&
        Bind(library, "archive_read_support_filter_xz", &c.support_filter_xz, why, whysize) &&
        Bind(library, "archive_read_support_filter_bzip2", &c.support_filter_bzip2, why, whysize) &&
        Bind(library, "archive_read_support_filter_zstd", &c.support_filter_zstd, why, whysize) &&
        Bind(library, "archive_read_support_format_raw", &c.support_format_raw, why, whysize) &&
        Bind(library, "archive_read_support_format_empty", &c.support_format_empty, why, whysize) &&
        Bind(library, "archive_read_open2", &c.open2, why, whysize) &&
        Bind(library, "archive_read_next_header", &c.next_header, why, whysize) &&
        Bind(library, "archive_read_data", &c.read_data, why, whysize) &&
        Bind(library, "archive_read_free", &c.read_free, why, whysize) &&
        Bind(library, "archive_error_string", &c.error_string, why, whysize) &&
        Bind(library, "archive_set_error", &c.set_error, why, whysize);
    if (!bound) {
        dlclose(library);
        return nullptr;
    }
    calls = c;
    loaded = true;
    return &calls;
}
