// libarchive, loaded when a compressed file is first read rather than with the program: a view
// of a plain file, a listing or the title screen never pays for it or its own libraries.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>

// The calls the decompression makes, with libarchive's own signatures.
struct ArchiveCalls {
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_support_filter_gzip) support_filter_gzip;
    decltype(&archive_read_support_filter_xz) support_filter_xz;
    decltype(&archive_read_support_filter_bzip2) support_filter_bzip2;
    decltype(&archive_read_support_filter_zstd) support_filter_zstd;
    decltype(&archive_read_support_format_raw) support_format_raw;
    decltype(&archive_read_support_format_empty) support_format_empty;
    decltype(&archive_read_open2) open2;
    decltype(&archive_read_next_header) next_header;
    decltype(&archive_read_data) read_data;
    decltype(&archive_read_free) read_free;
    decltype(&archive_error_string) error_string;
    decltype(&archive_set_error) set_error;
};

// The calls, the library loaded on the first use; nullptr with the loader's reason in why when
// it cannot be had.
const ArchiveCalls* Archive(char* why, size_t whysize);
