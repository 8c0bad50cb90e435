#include "front/picture/layout.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace front {
namespace {

constexpr int kWidth = pc::kFrameWidth, kHeight = pc::kFrameHeight;
constexpr int kCellWidth = 9, kCellHeight = 16;  // a character cell of the VGA's text mode

// The frame's columns (or rows) a picture `size` long shows when scaled down, in order. The
// lines that are blank in nearly every character go first, tier by tier: of each cell
// (`period` lines) the line `blank[0]` (spread evenly across the cells while only some go),
// then `blank[1]` ...; past them the rest are left out evenly.
std::vector<int16_t> KeptLines(int full, int size, int period, std::initializer_list<int> blank) {
    std::vector<bool> kept(static_cast<size_t>(full), true);
    int drop = full - size;
    for (int b : blank) {
        const int tier = (full - b + period - 1) / period;
        if (drop <= 0 || tier <= 0) break;
        const int now = std::min(drop, tier);
        for (int j = 0; j < now; ++j) {
            const int64_t cell = (int64_t{2} * j + 1) * tier / (int64_t{2} * now);
            kept[static_cast<size_t>(cell * period + b)] = false;
        }
        drop -= now;
    }
    std::vector<int16_t> rest;
    for (int i = 0; i < full; ++i) {
        if (kept[static_cast<size_t>(i)]) rest.push_back(static_cast<int16_t>(i));
    }
    std::vector<int16_t> lines(static_cast<size_t>(std::max(size, 0)));
    const int64_t m = static_cast<int64_t>(rest.size());
    for (int i = 0; i < size; ++i) {
        // The kept line whose middle is nearest to this one's.
        lines[static_cast<size_t>(i)] =
            rest[static_cast<size_t>((int64_t{2} * i + 1) * m / (int64_t{2} * size))];
    }
    return lines;
}

// The frame's column (or row) that position p of a picture `size` long shows, or -1 outside it;
// lines: the scaled-down picture's (empty at a whole scale).
int Source(int p, int start, int size, int scale, const std::vector<int16_t>& lines) {
    const int at = p - start;
    if (at < 0 || at >= size) return -1;
    if (scale > 0) return at / scale;
    return lines[static_cast<size_t>(at)];
}

}  // namespace

PictureLayout LayOutPicture(int pixelwidth, int pixelheight, int cols, int rows, int mostwidth,
                            int mostheight) {
    PictureLayout l;
    l.cols = std::max(cols, 1);
    l.rows = std::max(rows, 1);
    l.cellwidth = std::max(pixelwidth / l.cols, 1);
    l.cellheight = std::max(pixelheight / l.rows, 1);
    const int areawidth = std::max(mostwidth > 0 ? std::min(pixelwidth, mostwidth) : pixelwidth, 1);
    const int areaheight =
        std::max(mostheight > 0 ? std::min(pixelheight, mostheight) : pixelheight, 1);
    l.scale = std::min(areawidth / kWidth, areaheight / kHeight);
    if (l.scale >= 1) {
        l.width = kWidth * l.scale;
        l.height = kHeight * l.scale;
    } else {
        // Scaled down, each way on its own: blank lines and columns go first (KeptLines).
        l.width = std::min(areawidth, kWidth);
        l.height = std::min(areaheight, kHeight);
    }
    // Across the whole width: a limit holds the picture's size, not where it goes.
    l.left = (std::max(pixelwidth, 1) - l.width) / 2;
    l.top = (areaheight - l.height) / 2;
    return l;
}

PictureCanvas CanvasFor(const PictureLayout& layout, int x, int y, int width, int height) {
    // The ninth dot column of a cell is blank but for line drawing; of its 16 scan lines the
    // last, the first and the second are blank in nearly every character.
    const std::vector<int16_t> columns = layout.scale > 0
                                             ? std::vector<int16_t>{}
                                             : KeptLines(kWidth, layout.width, kCellWidth, {8});
    const std::vector<int16_t> rows =
        layout.scale > 0 ? std::vector<int16_t>{}
                         : KeptLines(kHeight, layout.height, kCellHeight, {15, 0, 1});
    PictureCanvas c;
    c.width = width;
    c.height = height;
    for (int i = 0; i < width; ++i) {
        const int source = Source(x + i, layout.left, layout.width, layout.scale, columns);
        if (!c.columns.empty() && c.columns.back().source == source &&
            c.columns.back().count < UINT16_MAX) {
            ++c.columns.back().count;
        } else {
            c.columns.push_back({static_cast<int16_t>(source), 1});
        }
    }
    c.rowsource.resize(static_cast<size_t>(std::max(height, 0)));
    for (int j = 0; j < height; ++j) {
        c.rowsource[static_cast<size_t>(j)] =
            static_cast<int16_t>(Source(y + j, layout.top, layout.height, layout.scale, rows));
    }
    return c;
}

void PaintCanvas(const PictureCanvas& canvas, const pc::Frame& frame, std::vector<uint8_t>* rgb) {
    const size_t rowbytes = static_cast<size_t>(canvas.width) * 3;
    rgb->resize(rowbytes * static_cast<size_t>(canvas.height));
    const bool havepicture = frame.pixels.size() == static_cast<size_t>(kWidth) * kHeight;
    uint8_t* out = rgb->data();
    int previous = -2;
    for (int j = 0; j < canvas.height; ++j, out += rowbytes) {
        const int source = havepicture ? canvas.rowsource[static_cast<size_t>(j)] : -1;
        if (j > 0 && source == previous) {
            std::memcpy(out, out - rowbytes, rowbytes);  // a scaled row: the one above again
            continue;
        }
        previous = source;
        const pc::Rgb* line =
            source >= 0 ? frame.pixels.data() + static_cast<size_t>(source) * kWidth : nullptr;
        uint8_t* at = out;
        for (const PictureCanvas::Run& run : canvas.columns) {
            const pc::Rgb colour = line && run.source >= 0 ? line[run.source] : frame.border;
            for (int k = 0; k < run.count; ++k, at += 3) {
                at[0] = colour.r;
                at[1] = colour.g;
                at[2] = colour.b;
            }
        }
    }
}

}  // namespace front
