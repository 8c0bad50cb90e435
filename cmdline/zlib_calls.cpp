/*
 * Fills one file-wide table of zlib functions, looked up by exported name in the shared library.
 */
#include "cmdline/zlib_calls.h"

#include "pc/host_library.h"

#ifndef VEXO_ZLIB_SONAME
#define VEXO_ZLIB_SONAME "libz.so.1"
#endif

namespace {

pc::HostCalls<ZlibCalls> zlib{VEXO_ZLIB_SONAME, {}, false};

void Bind(pc::HostLibrary* library, ZlibCalls* c) {
    // In zlib.h inflateInit2 is only a macro; the function behind it carries the trailing
    // underscore.
    pc::BindHostCall(library, "inflateInit2_", &c->inflate_init2);
    pc::BindHostCall(library, "inflate", &c->inflate_step);
    pc::BindHostCall(library, "inflateReset", &c->inflate_reset);
    pc::BindHostCall(library, "inflateGetHeader", &c->inflate_get_header);
    pc::BindHostCall(library, "inflateEnd", &c->inflate_end);
}

}  // namespace

const ZlibCalls* Zlib(char* why, size_t whysize) {
    return pc::LoadHostCalls(&zlib, Bind, why, whysize);
}
