#include "front/picture/png.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace front {
namespace {

constexpr int kWidth = pc::kFrameWidth, kHeight = pc::kFrameHeight;
constexpr int kMostColours = 256;
constexpr uint8_t kColourTypePalette = 3, kColourTypeRgb = 2;

// A colour as one number, rgb; kept in a register, where three bytes would go by the stack.
uint32_t Key(const pc::Rgb& c) {
    return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

// The colour's index in the palette, added when new; -1 when the palette is full.
int IndexOf(PicturePng* p, uint32_t colour) {
    const uint32_t key = colour + 1;
    uint32_t slot = key * 2654435761u >> 22;  // 10 bits
    while (p->colourkeys[slot] && p->colourkeys[slot] != key) slot = (slot + 1) & 1023;
    if (p->colourkeys[slot]) return p->colourindex[slot];
    if (p->palette.size() == kMostColours) return -1;
    p->colourkeys[slot] = key;
    p->colourindex[slot] = static_cast<uint8_t>(p->palette.size());
    p->palette.push_back({static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour)});
    return p->colourindex[slot];
}

bool PutRun(PicturePng* p, uint32_t colour, int count, bool truecolour) {
    if (truecolour) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(colour >> 16),
                                static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
        AddRun(&p->deflate, rgb, 3, count);
        return true;
    }
    // Text is runs of its letters' colour and its background's in turn: the run before last
    // is most often this one's colour.
    int index = p->recentindex[1];
    if (index < 0 || colour != p->recentcolour[1]) {
        index = IndexOf(p, colour);
        if (index < 0) return false;
    }
    p->recentindex[1] = p->recentindex[0];
    p->recentcolour[1] = p->recentcolour[0];
    p->recentindex[0] = index;
    p->recentcolour[0] = colour;
    const uint8_t byte = static_cast<uint8_t>(index);
    AddRun(&p->deflate, &byte, 1, count);
    return true;
}

// One row of the canvas, showing the frame's row source (-1: the border): the filter byte
// (none), then the runs of one colour. False when the palette ran out.
bool PutRow(PicturePng* p, const PictureCanvas& canvas, const pc::Frame& frame, int source,
            bool truecolour) {
    static constexpr uint8_t kNoFilter = 0;
    AddRun(&p->deflate, &kNoFilter, 1, 1);
    const pc::Rgb* line =
        source >= 0 ? frame.pixels.data() + static_cast<size_t>(source) * kWidth : nullptr;
    const uint32_t border = Key(frame.border);
    uint32_t colour = 0;
    int count = 0;
    for (const PictureCanvas::Run& run : canvas.columns) {
        const uint32_t c = line && run.source >= 0 ? Key(line[run.source]) : border;
        if (count > 0 && c == colour) {
            count += run.count;
            continue;
        }
        if (count > 0 && !PutRun(p, colour, count, truecolour)) return false;
        colour = c;
        count = run.count;
    }
    if (count > 0 && !PutRun(p, colour, count, truecolour)) return false;
    EndRow(&p->deflate);
    return true;
}

// Every row, a repeated one as a copy; false when the palette ran out.
bool PutRows(PicturePng* p, const PictureCanvas& canvas, const pc::Frame& frame, bool truecolour) {
    const bool havepicture = frame.pixels.size() == static_cast<size_t>(kWidth) * kHeight;
    StartDeflate(&p->deflate);
    p->palette.clear();
    std::memset(p->colourkeys, 0, sizeof p->colourkeys);
    p->recentindex[0] = p->recentindex[1] = -1;
    int previous = -2;
    for (int j = 0; j < canvas.height; ++j) {
        const int source = havepicture ? canvas.rowsource[static_cast<size_t>(j)] : -1;
        if (j > 0 && source == previous && RepeatRow(&p->deflate)) continue;
        previous = source;
        if (!PutRow(p, canvas, frame, source, truecolour)) return false;
    }
    return true;
}

// The CRC-32 of PNG and zlib (reflected, polynomial 0xEDB88320), eight bytes a step by eight
// tables: computed here, so that pictures need no compression library at run time.
struct CrcTables {
    uint32_t t[8][256];
};

constexpr CrcTables MakeCrcTables() {
    CrcTables x{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        x.t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k) x.t[k][n] = x.t[0][x.t[k - 1][n] & 0xFF] ^ (x.t[k - 1][n] >> 8);
    return x;
}

constexpr CrcTables kCrc = MakeCrcTables();

uint32_t Crc32Of(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, data + i, 4);  // little-endian, as x86
        std::memcpy(&hi, data + i + 4, 4);
        lo ^= c;
        c = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^
            kCrc.t[4][lo >> 24] ^ kCrc.t[3][hi & 0xFF] ^ kCrc.t[2][(hi >> 8) & 0xFF] ^
            kCrc.t[1][(hi >> 16) & 0xFF] ^ kCrc.t[0][hi >> 24];
    }
    for (; i < size; ++i) c = kCrc.t[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutNumber(std::vector<uint8_t>* out, uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(n >> shift));
}

// A chunk whose type and data are the last bytes of out from `at` (its length left free).
void EndChunk(std::vector<uint8_t>* out, size_t at) {
    const uint32_t length = static_cast<uint32_t>(out->size() - at - 8);
    for (int i = 0; i < 4; ++i)
        (*out)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    const uint32_t crc = Crc32Of(out->data() + at + 4, out->size() - at - 4);
    PutNumber(out, crc);
}

size_t StartChunk(std::vector<uint8_t>* out, const char* type) {
    const size_t at = out->size();
    PutNumber(out, 0);
    out->insert(out->end(), type, type + 4);
    return at;
}

}  // namespace

void AppendPicturePng(PicturePng* p, const PictureCanvas& canvas, const pc::Frame& frame,
                      std::vector<uint8_t>* out) {
    const bool truecolour = !PutRows(p, canvas, frame, false);
    if (truecolour) PutRows(p, canvas, frame, true);
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out->insert(out->end(), kSignature, kSignature + 8);
    size_t at = StartChunk(out, "IHDR");
    PutNumber(out, static_cast<uint32_t>(canvas.width));
    PutNumber(out, static_cast<uint32_t>(canvas.height));
    const uint8_t header[5] = {8, truecolour ? kColourTypeRgb : kColourTypePalette, 0, 0, 0};
    out->insert(out->end(), header, header + 5);  // 8 bits; deflate, rows filtered, in order
    EndChunk(out, at);
    if (!truecolour) {
        at = StartChunk(out, "PLTE");
        for (const pc::Rgb& c : p->palette) out->insert(out->end(), {c.r, c.g, c.b});
        EndChunk(out, at);
    }
    at = StartChunk(out, "IDAT");
    FinishDeflate(&p->deflate, out);
    EndChunk(out, at);
    EndChunk(out, StartChunk(out, "IEND"));
}

uint32_t PngCrc32(const uint8_t* data, size_t size) {
    return Crc32Of(data, size);
}

}  // namespace front
