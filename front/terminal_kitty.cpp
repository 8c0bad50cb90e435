#include "front/terminal_kitty.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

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

// The keys that show the picture: where it goes within its cell, its size, no cursor move, no
// answers.
void PlacementKeys(const PictureLayout& layout, const PictureCanvas& canvas, int editrow,
                   std::string* out) {
    if (editrow >= 0) {
        // The rows from editrow on, written into the image shown (its root frame).
        *out += "a=f,r=1,i=";
        AppendNumber(out, kImageId);
        *out += ",x=0,y=";
        AppendNumber(out, editrow);
        *out += ",f=24,s=";
        AppendNumber(out, canvas.width);
        *out += ",v=";
        AppendNumber(out, canvas.height);
        *out += ",q=2";
        return;
    }
    *out += "a=T,i=";
    AppendNumber(out, kImageId);
    *out += ",p=";
    AppendNumber(out, kPlacementId);
    *out += ",f=24,s=";
    AppendNumber(out, canvas.width);
    *out += ",v=";
    AppendNumber(out, canvas.height);
    *out += ",X=";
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

// Writes the pixels into a new shared-memory object; its name, or "" when that failed.
const char* PutInSharedMemory(KittyEncoder* e) {
    char* name = e->names[e->serial % KittyEncoder::kSlots];
    if (name[0]) shm_unlink(name);
    std::snprintf(name, sizeof e->names[0], "/vexo-%d-%u", static_cast<int>(getpid()), e->serial);
    ++e->serial;
    const int fd = shm_open(name, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        name[0] = 0;
        return "";
    }
    // Written, not mapped: a new object's pages would each fault in.
    bool ok = true;
    for (size_t at = 0; ok && at < e->rgb.size();) {
        const ssize_t n = write(fd, e->rgb.data() + at, e->rgb.size() - at);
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

bool Compress(KittyEncoder* e) {
    if (!e->zlibready) {
        // The fastest level: the pictures are mostly long runs, which it finds all the same.
        if (deflateInit(&e->zlib, 1) != Z_OK) return false;
        e->zlibready = true;
    } else {
        deflateReset(&e->zlib);
    }
    e->packed.resize(deflateBound(&e->zlib, e->rgb.size()));
    e->zlib.next_in = e->rgb.data();
    e->zlib.avail_in = static_cast<uInt>(e->rgb.size());
    e->zlib.next_out = e->packed.data();
    e->zlib.avail_out = static_cast<uInt>(e->packed.size());
    if (deflate(&e->zlib, Z_FINISH) != Z_STREAM_END) return false;
    e->packed.resize(e->packed.size() - e->zlib.avail_out);
    return true;
}

}  // namespace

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
                  const pc::Frame& frame, std::string* out, int editrow) {
    PaintCanvas(canvas, frame, &e->rgb);
    *out +=
        "\x1b"
        "7";  // the cursor is put back after the picture is placed
    MoveToPictureCell(layout, out);
    bool shared = e->medium == KittyMedium::SharedMemory;
    if (shared) {
        const char* name = PutInSharedMemory(e);
        if (name[0]) {
            *out += "\x1b_G";
            PlacementKeys(layout, canvas, editrow, out);
            *out += ",t=s;";
            *out += Base64(name);
            *out += "\x1b\\";
        } else {
            shared = false;
        }
    }
    if (!shared) {
        std::string_view data(reinterpret_cast<const char*>(e->rgb.data()), e->rgb.size());
        const bool packed = Compress(e);
        if (packed) data = {reinterpret_cast<const char*>(e->packed.data()), e->packed.size()};
        const std::string text = Base64(data);
        for (size_t at = 0; at < text.size() || at == 0; at += kChunk) {
            const bool last = at + kChunk >= text.size();
            *out += "\x1b_G";
            if (at == 0) {
                PlacementKeys(layout, canvas, editrow, out);
                if (packed) *out += ",o=z";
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
    if (e->zlibready) deflateEnd(&e->zlib);
    e->zlibready = false;
}

const char* KittyDeleteSequence() {
    return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

}  // namespace front
