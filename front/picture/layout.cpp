#include "front/picture/layout.h"

#include <algorithm>
#include <cstring>

namespace front {
namespace {

constexpr int kWidth = pc::kFrameWidth, kHeight = pc::kFrameHeight;

// The frame's column (or row) that position p of a picture `size` long shows, or -1 outside it.
int Source(int p, int start, int size, int scale, int full) {
    const int at = p - start;
    if (at < 0 || at >= size) return -1;
    if (scale > 0) return at / scale;
    // Scaled down: the picture's pixel whose middle is nearest to this one's.
    return static_cast<int>((int64_t{2} * at + 1) * full / (int64_t{2} * size));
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
    } else if (int64_t{areawidth} * kHeight <= int64_t{areaheight} * kWidth) {
        l.width = areawidth;
        l.height = std::max(static_cast<int>(int64_t{areawidth} * kHeight / kWidth), 1);
    } else {
        l.height = areaheight;
        l.width = std::max(static_cast<int>(int64_t{areaheight} * kWidth / kHeight), 1);
    }
    l.left = (areawidth - l.width) / 2;
    l.top = (areaheight - l.height) / 2;
    return l;
}

PictureCanvas CanvasFor(const PictureLayout& layout, int x, int y, int width, int height) {
    PictureCanvas c;
    c.width = width;
    c.height = height;
    for (int i = 0; i < width; ++i) {
        const int source = Source(x + i, layout.left, layout.width, layout.scale, kWidth);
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
            static_cast<int16_t>(Source(y + j, layout.top, layout.height, layout.scale, kHeight));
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
