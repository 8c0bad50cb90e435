#include "front/picture/kitty.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace front {
namespace {

constexpr int kImageId = 1, kPlacementId = 1;
constexpr size_t kChunk = 4096;  // base64 characters in one command, the most allowed

void AppendNumber(std::string* out, long n) {
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%ld", n);
    out->append(digits, static_cast<size_t>(length));
}

// The keys that show the picture (a PNG, which gives its own size): where it goes within its
// cell, no cursor move, no answers.
void PlacementKeys(const PictureLayout& layout, KittyEdit edit, std::string* out) {
    if (edit.row >= 0) {
        // A rectangle written into the image shown (its root frame).
        *out += "a=f,r=1,i=";
        AppendNumber(out, kImageId);
        *out += ",x=";
        AppendNumber(out, edit.column);
        *out += ",y=";
        AppendNumber(out, edit.row);
        *out += ",f=100,q=2";
        return;
    }
    *out += "a=T,i=";
    AppendNumber(out, kImageId);
    *out += ",p=";
    AppendNumber(out, kPlacementId);
    *out += ",f=100,X=";
    AppendNumber(out, layout.left % layout.cellwidth);
    *out += ",Y=";
    AppendNumber(out, layout.top % layout.cellheight);
    *out += ",C=1,q=2";
}

void MoveToPictureCell(const PictureLayout& layout, std::string* out) {
    *out += "\x1b[";
    AppendNumber(out, layout.top / layout.cellheight + 1);
    *out += ';';
    AppendNumber(out, layout.left / layout.cellwidth + 1);
    *out += 'H';
}

// Writes the picture into a new shared-memory object; its name, or "" when that failed.
const char* PutInSharedMemory(KittyEncoder* e) {
    char(&name)[kSharedNameSize] = e->names[e->serial % KittyEncoder::kSlots];
    if (name[0]) shm_unlink(name);
    ++e->serial;
    const int fd = CreateSharedObject(name);
    if (fd < 0) {
        name[0] = 0;
        return "";
    }
    // Written, not mapped: a new object's pages would each fault in.
    bool ok = true;
    for (size_t at = 0; ok && at < e->png.size();) {
        const ssize_t n = write(fd, e->png.data() + at, e->png.size() - at);
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    close(fd);
    if (!ok) {
        shm_unlink(name);
        name[0] = 0;
        return "";
    }
    return name;
}

}  // namespace

int CreateSharedObject(char (&name)[kSharedNameSize]) {
    name[0] = 0;
    // Another name where one is taken (by chance, or by someone who made it first).
    for (int attempt = 0; attempt < 8; ++attempt) {
        uint8_t random[8];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
        int at = std::snprintf(name, sizeof name, "/vexo-%d-", static_cast<int>(getpid()));
        for (uint8_t byte : random) {
            at += std::snprintf(name + at, sizeof name - static_cast<size_t>(at), "%02x", byte);
        }
        const int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name[0] = 0;
    return -1;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                           static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                           (two ? static_cast<uint8_t>(bytes[i + 1]) << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += two ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool KittyPicture(KittyEncoder* e, const PictureLayout& layout, const PictureCanvas& canvas,
                  const pc::Frame& frame, std::string* out, KittyEdit edit) {
    e->png.clear();
    AppendPicturePng(&e->encoder, canvas, frame, &e->png);
    *out +=
        "\x1b"
        "7";  // the cursor is put back after the picture is placed
    MoveToPictureCell(layout, out);
    bool shared = e->medium == KittyMedium::SharedMemory;
    if (shared) {
        const char* name = PutInSharedMemory(e);
        if (name[0]) {
            *out += "\x1b_G";
            PlacementKeys(layout, edit, out);
            *out += ",t=s,S=";
            AppendNumber(out, static_cast<long>(e->png.size()));
            *out += ';';
            *out += Base64(name);
            *out += "\x1b\\";
        } else {
            shared = false;
        }
    }
    if (!shared) {
        const std::string text =
            Base64({reinterpret_cast<const char*>(e->png.data()), e->png.size()});
        for (size_t at = 0; at < text.size() || at == 0; at += kChunk) {
            const bool last = at + kChunk >= text.size();
            *out += "\x1b_G";
            // A new image's keys go with its first chunk only; kitty (0.26, Debian 12's) reads
            // those of a frame edit from its last chunk, and takes one without them for a new
            // frame: each chunk of an edit carries them all.
            if (at == 0 || edit.row >= 0) {
                PlacementKeys(layout, edit, out);
                *out += ',';
            }
            *out += last ? "m=0;" : "m=1;";
            out->append(text, at, kChunk);
            *out += "\x1b\\";
        }
    }
    *out +=
        "\x1b"
        "8";
    return shared || e->medium == KittyMedium::Direct;
}

void RemoveKittyObjects(KittyEncoder* e) {
    for (auto& name : e->names) {
        if (name[0]) shm_unlink(name);
        name[0] = 0;
    }
}

void FreeKittyEncoder(KittyEncoder* e) {
    RemoveKittyObjects(e);
}

const char* KittyDeleteSequence() {
    return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

}  // namespace front
