/*
 * Fills one shared table with libpng's functions at run time and hands it to the code that writes
 * and reads pictures.
 */
#include "front/script/png_calls.h"

#include "pc/host_library.h"

#ifndef VEXO_PNG_SONAME
#define VEXO_PNG_SONAME "libpng16.so.16"
#endif

namespace front {

namespace {

pc::HostCalls<PngCalls> png{VEXO_PNG_SONAME, {}, false};

void Bind(pc::HostLibrary* library, PngCalls* c) {
    pc::BindHostCall(library, "png_image_write_to_stdio", &c->write_to_stdio);
    pc::BindHostCall(library, "png_image_begin_read_from_file", &c->begin_read_from_file);
    pc::BindHostCall(library, "png_image_finish_read", &c->finish_read);
    pc::BindHostCall(library, "png_image_free", &c->free);
}

}  // namespace

const PngCalls* Png(std::string* why) {
    // As large as the library's own message buffer; the text reaches the caller only on failure,
    // and only if why is given.
    char reason[sizeof pc::HostLibrary::why];
    const PngCalls* calls = pc::LoadHostCalls(&png, Bind, reason, sizeof reason);
    if (calls == nullptr && why) *why = reason;
    return calls;
}

}  // namespace front
