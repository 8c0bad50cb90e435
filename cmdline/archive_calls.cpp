#include "cmdline/archive_calls.h"

#include "cmdline/library_calls.h"

#ifndef VEXO_LIBARCHIVE_SONAME
#define VEXO_LIBARCHIVE_SONAME "libarchive.so.13"
#endif

namespace {

ArchiveCalls calls{};
bool loaded = false;

}  // namespace

const ArchiveCalls* Archive(char* why, size_t whysize) {
    if (loaded) return &calls;
    // Kept for the rest of the process: a later file may need it again.
    void* library = LoadLibraryCalls(VEXO_LIBARCHIVE_SONAME, why, whysize);
    if (library == nullptr) return nullptr;
    ArchiveCalls c{};
    const bool bound =
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_new", &c.read_new, why,
                        whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_support_filter_gzip",
                        &c.support_filter_gzip, why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_support_filter_xz",
                        &c.support_filter_xz, why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_support_filter_bzip2",
                        &c.support_filter_bzip2, why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_support_filter_zstd",
                        &c.support_filter_zstd, why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_support_format_raw",
                        &c.support_format_raw, why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_support_format_empty",
                        &c.support_format_empty, why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_open2", &c.open2, why,
                        whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_next_header", &c.next_header,
                        why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_data", &c.read_data, why,
                        whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_read_free", &c.read_free, why,
                        whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_error_string", &c.error_string,
                        why, whysize) &&
        BindLibraryCall(library, VEXO_LIBARCHIVE_SONAME, "archive_set_error", &c.set_error, why,
                        whysize);
    if (!bound) {
        UnloadLibraryCalls(library);
        return nullptr;
    }
    calls = c;
    loaded = true;
    return &calls;
}
