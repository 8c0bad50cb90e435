/*
 * Inflates a gzip file member by member with zlib calls that OpenGzip obtains at run time.
 * ReadGzip keeps its place in the GzipStream from call to call: it refills the input buffer once
 * that is used up, begins a member where one is due and hands out what a single step produced.
 * Unread input stays in the caller's buffer, so each call must pass the same one, unchanged.
 */
#include "cmdline/gzip_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kGzipWindow = 15 + 16;  // the largest window, a gzip wrapper only

long Fail(char* why, size_t whysize, const char* text) {
    std::snprintf(why, whysize, "%s", text);
    return -1;
}

// A new member: its header is read with a bound, and its check starts afresh.
bool StartMember(GzipStream* g) {
    // The reset keeps next_in and avail_in, so a member that starts in the middle of the buffer is
    // read from there.
    if (g->zlib->inflate_reset(&g->z) != Z_OK) return false;
    g->head = gz_header{};
    if (g->zlib->inflate_get_header(&g->z, &g->head) != Z_OK) return false;
    g->headin = 0;
    g->inmember = true;
    return true;
}

}  // namespace

bool OpenGzip(GzipStream* g, char* why, size_t whysize) {
    // Zeroed allocator fields make zlib use its own defaults, and the zero avail_in makes the
    // first ReadGzip refill.
    std::memset(g, 0, sizeof *g);
    g->zlib = Zlib(why, whysize);
    if (g->zlib == nullptr) return false;
    if (g->zlib->inflate_init2(&g->z, kGzipWindow, ZLIB_VERSION, static_cast<int>(sizeof g->z)) !=
        Z_OK) {
        std::snprintf(why, whysize, "%s", std::strerror(ENOMEM));
        return false;
    }
    g->open = true;
    return true;
}

void CloseGzip(GzipStream* g) {
    if (g->open) g->zlib->inflate_end(&g->z);
    g->open = false;
}

long ReadGzip(GzipStream* g, uint8_t* buf, size_t size, uint8_t* in, size_t insize,
              long (*refill)(void*, uint8_t*, size_t), void* context, char* why, size_t whysize) {
    if (g->damage[0]) return Fail(why, whysize, g->damage);
    for (;;) {
        if (g->z.avail_in == 0) {
            const long n = refill(context, in, insize);
            if (n < 0) return Fail(why, whysize, std::strerror(errno));
            if (n == 0) {
                if (!g->inmember) return 0;
                return Fail(why, whysize,
                            g->head.done ? "the data ends early" : "the header does not end");
            }
            g->z.next_in = in;
            g->z.avail_in = static_cast<uInt>(n);
        }
        if (!g->inmember) {
            // What follows a member is another member, or bytes that gzip too leaves aside.
            if (g->z.next_in[0] != 0x1F) return 0;
            if (!StartMember(g)) return Fail(why, whysize, std::strerror(ENOMEM));
        }
        g->z.next_out = buf;
        g->z.avail_out = static_cast<uInt>(size);
        const uInt before = g->z.avail_in;
        const int r = g->zlib->inflate_step(&g->z, Z_NO_FLUSH);
        // Only steps that leave the header unfinished are counted. With refills of 32768 bytes the
        // second such step makes 65536, still allowed, and the third fails.
        if (g->head.done == 0) {
            g->headin += before - g->z.avail_in;
            if (g->headin > GZIP_HEADER_BOUND && r != Z_STREAM_END)
                return Fail(why, whysize, "the header's name or comment does not end");
        }
        const long made = static_cast<long>(size - g->z.avail_out);
        if (r == Z_STREAM_END) {
            g->inmember = false;
        } else if (r != Z_OK && r != Z_BUF_ERROR) {
            const char* text = g->z.msg ? g->z.msg : "damaged data";
            if (made == 0) return Fail(why, whysize, text);
            std::snprintf(g->damage, sizeof g->damage, "%s", text);
        }
        // A step may yield nothing, as with an empty member; the loop goes on, because 0 would
        // tell the caller that the data is over.
        if (made > 0) return made;
    }
}
