/*
 * Fills a table of libarchive function pointers, looked up by symbol name in a shared library
 * opened at run time, and hands that same table to every caller.
 */
#include "cmdline/archive_calls.h"

#include "pc/host_library.h"

#ifndef VEXO_LIBARCHIVE_SONAME
// The build may define another name, but its ABI number has to agree with the archive.h that the
// table's signatures come from.
#define VEXO_LIBARCHIVE_SONAME "libarchive.so.13"
#endif

namespace {

pc::HostCalls<ArchiveCalls> libarchive{VEXO_LIBARCHIVE_SONAME, {}, false};

// Each string must name the function its field is declared from: a mismatch still compiles, and
// the call would then enter a different function.
void Bind(pc::HostLibrary* library, ArchiveCalls* c) {
    pc::BindHostCall(library, "archive_read_new", &c->read_new);
    pc::BindHostCall(library, "archive_read_support_filter_gzip", &c->support_filter_gzip);
    pc::BindHostCall(library, "archive_read_support_filter_xz", &c->support_filter_xz);
    pc::BindHostCall(library, "archive_read_support_filter_bzip2", &c->support_filter_bzip2);
    pc::BindHostCall(library, "archive_read_support_filter_zstd", &c->support_filter_zstd);
    pc::BindHostCall(library, "archive_read_support_format_raw", &c->support_format_raw);
    pc::BindHostCall(library, "archive_read_support_format_empty", &c->support_format_empty);
    pc::BindHostCall(library, "archive_read_open2", &c->open2);
    pc::BindHostCall(library, "archive_read_next_header", &c->next_header);
    pc::BindHostCall(library, "archive_read_data", &c->read_data);
    pc::BindHostCall(library, "archive_read_free", &c->read_free);
    pc::BindHostCall(library, "archive_error_string", &c->error_string);
    pc::BindHostCall(library, "archive_set_error", &c->set_error);
}

}  // namespace

const ArchiveCalls* Archive(char* why, size_t whysize) {
    return pc::LoadHostCalls(&libarchive, Bind, why, whysize);
}
