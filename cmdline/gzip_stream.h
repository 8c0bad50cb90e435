// gzip read with zlib rather than through libarchive, whose gzip reader neither checks a
// member's CRC-32 and length nor bounds the file name and comment of its header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cmdline/zlib_calls.h"

// The header's name, comment and extra field together may take this many bytes at most.
constexpr uint64_t GZIP_HEADER_BOUND = 64 * 1024;

struct GzipStream {
    const ZlibCalls* zlib;  // zlib as loaded
    z_stream z;
    gz_header head;
    bool open;         // inflateInit2 has been done
    bool inmember;     // a member has begun and its trailer is not yet checked
    uint64_t headin;   // bytes of the current member's header taken so far
    char damage[160];  // damage found behind bytes that were handed out first
};

// false with the reason in why when zlib cannot be loaded or has no memory.
bool OpenGzip(GzipStream* g, char* why, size_t whysize);
void CloseGzip(GzipStream* g);
// Decompressed bytes into buf from the compressed bytes that refill gives: the count, 0 at the
// end of the last member, -1 with the reason in why at damage (a bad header, a bad block, a
// CRC or length that does not match the bytes, a member cut short). The bytes before damage
// come first; the damage is told by the call after them. refill gives the count of bytes it
// put into in (0 at the end of the file, -1 with errno set on failure).
long ReadGzip(GzipStream* g, uint8_t* buf, size_t size, uint8_t* in, size_t insize,
              long (*refill)(void* context, uint8_t* in, size_t insize), void* context, char* why,
              size_t whysize);
