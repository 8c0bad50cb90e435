// zlib, loaded when a gzip file is first read rather than with the program: a view of a plain
// file, a listing or the title screen never pays for it.
#pragma once

#include <zlib.h>

#include <cstddef>

// The calls the gzip reader makes, with zlib's own signatures.
struct ZlibCalls {
    decltype(&inflateInit2_) inflate_init2;
    decltype(&inflate) inflate_step;
    decltype(&inflateReset) inflate_reset;
    decltype(&inflateGetHeader) inflate_get_header;
    decltype(&inflateEnd) inflate_end;
};

// The calls, the library loaded on the first use; nullptr with the loader's reason in why when
// it cannot be had.
const ZlibCalls* Zlib(char* why, size_t whysize);
