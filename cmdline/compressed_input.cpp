#include "cmdline/compressed_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cmdline/archive_calls.h"
#include "cmdline/gzip_stream.h"
#include "pc/pc.h"

namespace {

struct Decompression {
    const ArchiveCalls* calls;
    struct archive* reader;
    int fd;
    Compression kind;
    bool started;     // the raw format's one entry has been entered
    long long given;  // decompressed bytes handed out so far
    GzipStream gzip;  // gzip goes through zlib, every other kind through libarchive
    uint8_t in[64 * 1024];
};

Decompression dec{nullptr, nullptr, -1, Compression::None, false, 0, {}, {}};

bool StartsWith(const uint8_t* head, size_t size, const char* magic, size_t n) {
    return size >= n && std::memcmp(head, magic, n) == 0;
}

la_ssize_t Feed(struct archive* reader, void* context, const void** buffer) {
    auto* d = static_cast<Decompression*>(context);
    const long n = DosCopyRead(d->fd, d->in, sizeof d->in);
    if (n < 0) {
        d->calls->set_error(reader, errno, "%s", std::strerror(errno));
        return -1;
    }
    *buffer = d->in;
    return n;
}

int Support(const ArchiveCalls* a, struct archive* reader, Compression kind) {
    switch (kind) {
        case Compression::Gzip:
            return a->support_filter_gzip(reader);
        case Compression::Xz:
            return a->support_filter_xz(reader);
        case Compression::Bzip2:
            return a->support_filter_bzip2(reader);
        case Compression::Zstd:
            return a->support_filter_zstd(reader);
        case Compression::None:
            break;
    }
    return ARCHIVE_FATAL;
}

long DamagedAs(const Decompression* d, const char* text, char* why, size_t whysize) {
    std::snprintf(why, whysize, "%s data damaged after %lld bytes: %s", CompressionName(d->kind),
                  d->given, text ? text : "unknown error");
    return -1;
}

long Damaged(Decompression* d, char* why, size_t whysize) {
    return DamagedAs(d, d->calls->error_string(d->reader), why, whysize);
}

long Refill(void* context, uint8_t* in, size_t insize) {
    return DosCopyRead(static_cast<Decompression*>(context)->fd, in, insize);
}

}  // namespace

Compression CompressionOf(const uint8_t* head, size_t size) {
    if (StartsWith(head, size, "\x1F\x8B\x08", 3)) return Compression::Gzip;
    if (StartsWith(head, size,
                   "\xFD"
                   "7zXZ\x00",
                   6))
        return Compression::Xz;
    if (StartsWith(head, size, "\x28\xB5\x2F\xFD", 4)) return Compression::Zstd;
    // "BZh" and a block size could start a text; the magic of a first block (or of the end of
    // an empty stream) after them could not.
    if (size >= 10 && StartsWith(head, size, "BZh", 3) && head[3] >= '1' && head[3] <= '9' &&
        (std::memcmp(head + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
         std::memcmp(head + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0))
        return Compression::Bzip2;
    return Compression::None;
}

const char* CompressionName(Compression kind) {
    switch (kind) {
        case Compression::Gzip:
            return "gzip";
        case Compression::Xz:
            return "xz";
        case Compression::Bzip2:
            return "bzip2";
        case Compression::Zstd:
            return "zstd";
        case Compression::None:
            break;
    }
    return "uncompressed";
}

bool OpenDecompression(int fd, Compression kind, char* why, size_t whysize) {
    CloseDecompression();
    if (kind == Compression::Gzip) {
        dec.fd = fd;
        dec.kind = kind;
        dec.started = false;
        dec.given = 0;
        return OpenGzip(&dec.gzip, why, whysize);
    }
    dec.calls = Archive(why, whysize);
    if (dec.calls == nullptr) return false;
    dec.reader = dec.calls->read_new();
    if (dec.reader == nullptr) {
        std::snprintf(why, whysize, "%s", std::strerror(ENOMEM));
        return false;
    }
    dec.fd = fd;
    dec.kind = kind;
    dec.started = false;
    dec.given = 0;
    // Only the decoder the file's first bytes name, and only one built into the library: where
    // libarchive would run an outside program instead, it says so with a warning.
    if (Support(dec.calls, dec.reader, kind) != ARCHIVE_OK) {
        std::snprintf(why, whysize, "this libarchive cannot decode %s by itself",
                      CompressionName(kind));
        CloseDecompression();
        return false;
    }
    dec.calls->support_format_raw(dec.reader);
    // The raw format takes no stream that decodes to nothing: that is an empty file.
    dec.calls->support_format_empty(dec.reader);
    if (dec.calls->open2(dec.reader, &dec, nullptr, Feed, nullptr, nullptr) != ARCHIVE_OK) {
        Damaged(&dec, why, whysize);
        CloseDecompression();
        return false;
    }
    return true;
}

long ReadDecompressed(void* context, uint8_t* buf, size_t size, char* why, size_t whysize) {
    auto* d = static_cast<Decompression*>(context);
    if (d->kind == Compression::Gzip) {
        char text[200];
        const long n =
            ReadGzip(&d->gzip, buf, size, d->in, sizeof d->in, Refill, d, text, sizeof text);
        if (n < 0) return DamagedAs(d, text, why, whysize);
        d->given += n;
        return n;
    }
    if (!d->started) {
        struct archive_entry* entry = nullptr;
        const int r = d->calls->next_header(d->reader, &entry);
        if (r == ARCHIVE_EOF) return 0;
        if (r < ARCHIVE_WARN) return Damaged(d, why, whysize);
        d->started = true;
    }
    const la_ssize_t n = d->calls->read_data(d->reader, buf, size);
    if (n < 0) return Damaged(d, why, whysize);
    d->given += n;
    return static_cast<long>(n);
}

void* DecompressionContext() {
    return &dec;
}

void CloseDecompression() {
    CloseGzip(&dec.gzip);
    if (dec.reader != nullptr) dec.calls->read_free(dec.reader);
    dec.reader = nullptr;
    dec.fd = -1;
}
