#include "front/picture/sixel.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <numeric>

namespace front {
namespace {

constexpr int kWidth = pc::kFrameWidth, kHeight = pc::kFrameHeight;
// Census colours: far more than a text mode's frame holds (16 colours a scan line); beyond
// them a colour counts as the first one.
constexpr size_t kTableSize = 16384, kMostShades = 8192;

uint32_t Packed(pc::Rgb c) {
    return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

uint16_t Shade(SixelEncoder* e, pc::Rgb c) {
    const uint32_t key = Packed(c) + 1;
    size_t h = (key * 2654435761u) & (kTableSize - 1);
    while (e->table[h] != 0) {
        if (e->table[h] == key) return e->tableslot[h];
        h = (h + 1) & (kTableSize - 1);
    }
    if (e->colours.size() >= kMostShades) return 0;
    e->table[h] = key;
    e->tableslot[h] = static_cast<uint16_t>(e->colours.size());
    e->colours.push_back(c);
    e->counts.push_back(0);
    return e->tableslot[h];
}

// The frame's pixels as census colours, the border's colour last but one to be counted.
uint16_t TakeCensus(SixelEncoder* e, const pc::Frame& frame, int firstrow, int endrow) {
    e->table.assign(kTableSize, 0);
    e->tableslot.resize(kTableSize);
    e->colours.clear();
    e->counts.clear();
    const uint16_t border = Shade(e, frame.border);
    e->counts[border] = kWidth * kHeight;  // what a border shows is always kept
    if (frame.pixels.size() != static_cast<size_t>(kWidth) * kHeight) {
        e->shades.assign(static_cast<size_t>(kWidth) * kHeight, border);
        return border;
    }
    e->shades.resize(frame.pixels.size());
    const size_t from = static_cast<size_t>(firstrow) * kWidth;
    const size_t n = static_cast<size_t>(endrow - firstrow) * kWidth;
    uint16_t* shades = e->shades.data() + from;
    const pc::Rgb* pixels = frame.pixels.data() + from;
    pc::Rgb last = frame.border;
    uint16_t shade = border;
    for (size_t i = 0; i < n; ++i) {
        const pc::Rgb c = pixels[i];
        if (!(c == last)) {
            shade = Shade(e, c);
            last = c;
        }
        shades[i] = shade;
    }
    // Counted apart: the census grows while it is taken.
    uint32_t* counts = e->counts.data();
    for (size_t i = 0; i < n; ++i) ++counts[shades[i]];
    return border;
}

int Distance(pc::Rgb a, pc::Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Each census colour's register. With more colours than registers, half the registers go to
// the colours most pixels show (the text's), the rest each to the colour farthest from those
// chosen so far (spreading them over a copper bar's greys); every other colour takes the nearest.
// Returns the registers' colours.
std::vector<pc::Rgb> AssignRegisters(SixelEncoder* e) {
    const size_t n = e->colours.size();
    const size_t kept = std::min(n, static_cast<size_t>(std::clamp(e->registers, 1, 256)));
    e->reg.assign(n, 0);
    if (kept == n) {
        for (size_t i = 0; i < n; ++i) e->reg[i] = static_cast<uint8_t>(i);
        return e->colours;
    }
    std::vector<uint16_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [e](uint16_t a, uint16_t b) { return e->counts[a] > e->counts[b]; });
    std::vector<pc::Rgb> palette;
    std::vector<int> nearest(n, INT32_MAX);  // distance to the nearest chosen colour
    std::vector<bool> chosen(n, false);
    auto choose = [&](uint16_t c) {
        chosen[c] = true;
        palette.push_back(e->colours[c]);
        for (size_t i = 0; i < n; ++i) {
            nearest[i] = std::min(nearest[i], Distance(e->colours[i], e->colours[c]));
        }
    };
    for (size_t k = 0; k < (kept + 1) / 2; ++k) choose(order[k]);
    while (palette.size() < kept) {
        size_t far = 0;
        for (size_t i = 1; i < n; ++i) {
            if (!chosen[i] && (chosen[far] || nearest[i] > nearest[far])) far = i;
        }
        choose(static_cast<uint16_t>(far));
    }
    for (size_t i = 0; i < n; ++i) {
        size_t best = 0;
        for (size_t r = 1; r < kept; ++r) {
            if (Distance(palette[r], e->colours[i]) < Distance(palette[best], e->colours[i]))
                best = r;
        }
        e->reg[i] = static_cast<uint8_t>(best);
    }
    return palette;
}

void AppendNumber(std::string* out, int n) {
    char digits[12];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out->append(digits, end);
}

// count sixels of one pattern: repeated by hand when short, else as a repeat introducer.
void Emit(std::string* out, char sixel, int count) {
    if (count <= 0) return;
    if (count > 3) {
        char text[16];
        text[0] = '!';
        char* end = std::to_chars(text + 1, text + sizeof text - 1, count).ptr;
        *end++ = sixel;
        out->append(text, end);
    } else {
        out->append(static_cast<size_t>(count), sixel);
    }
}

}  // namespace

int SixelPercent(uint8_t component) {
    return (component * 100 + 127) / 255;
}

void SixelPicture(SixelEncoder* e, const PictureCanvas& canvas, const pc::Frame& frame,
                  std::string* out, int fromrow) {
    // The bands from the one holding fromrow; the frame's rows they show.
    const int firstband = std::clamp(fromrow, 0, canvas.height) / 6 * 6;
    int firstrow = kHeight, endrow = 0;
    for (int y = firstband; y < canvas.height; ++y) {
        const int source = canvas.rowsource[static_cast<size_t>(y)];
        if (source < 0) continue;
        firstrow = std::min(firstrow, source);
        endrow = std::max(endrow, source + 1);
    }
    if (firstrow >= endrow) firstrow = endrow = 0;
    const uint16_t border = TakeCensus(e, frame, firstrow, endrow);
    const std::vector<pc::Rgb> palette = AssignRegisters(e);
    const uint8_t borderreg = e->reg[border];

    // Introducer: 1:1 pixels, pixels left unset stay as they are; then the size and colours.
    *out += "\x1bP0;1;0q\"1;1;";
    AppendNumber(out, canvas.width);
    *out += ';';
    AppendNumber(out, canvas.height);
    for (size_t r = 0; r < palette.size(); ++r) {
        *out += '#';
        AppendNumber(out, static_cast<int>(r));
        *out += ";2;";
        AppendNumber(out, SixelPercent(palette[r].r));
        *out += ';';
        AppendNumber(out, SixelPercent(palette[r].g));
        *out += ';';
        AppendNumber(out, SixelPercent(palette[r].b));
    }

    // The frame as registers, and a row of the border's register for rows outside it.
    e->regs.resize(e->shades.size());
    const size_t from = static_cast<size_t>(firstrow) * kWidth;
    const size_t n = static_cast<size_t>(endrow - firstrow) * kWidth;
    const uint16_t* shades = e->shades.data() + from;
    const uint8_t* reg = e->reg.data();
    uint8_t* regs = e->regs.data() + from;
    for (size_t i = 0; i < n; ++i) regs[i] = reg[shades[i]];
    e->borderrow.assign(kWidth, borderreg);

    // Each band: its six rows' registers gathered per column run, then per register that the
    // band shows the bit patterns, run-length encoded.
    const size_t runs = canvas.columns.size();
    e->band.resize(6 * runs);
    e->bits.resize(runs);
    // The bands above are passed over: their pixels stay as they are.
    out->append(static_cast<size_t>(firstband / 6), '-');
    for (int y0 = firstband; y0 < canvas.height; y0 += 6) {
        const int rows = std::min(6, canvas.height - y0);
        bool shows[256] = {};
        for (int k = 0; k < rows; ++k) {
            const int source = canvas.rowsource[static_cast<size_t>(y0 + k)];
            const uint8_t* row = source >= 0 ? e->regs.data() + static_cast<size_t>(source) * kWidth
                                             : e->borderrow.data();
            uint8_t* band = e->band.data() + k * runs;
            const PictureCanvas::Run* columns = canvas.columns.data();
            for (size_t j = 0; j < runs; ++j) {
                const int column = columns[j].source;
                band[j] = column >= 0 ? row[column] : borderreg;
            }
            for (size_t j = 0; j < runs; ++j) shows[band[j]] = true;
        }
        int registers[256];
        int count = 0;
        for (int r = 0; r < 256; ++r) {
            if (shows[r]) registers[count++] = r;
        }
        for (int i = 0; i < count; ++i) {
            const uint8_t r = static_cast<uint8_t>(registers[i]);
            uint8_t* bits = e->bits.data();
            std::fill(bits, bits + runs, uint8_t{0});
            for (int k = 0; k < rows; ++k) {
                const uint8_t* band = e->band.data() + k * runs;
                const uint8_t bit = static_cast<uint8_t>(1 << k);
                for (size_t j = 0; j < runs; ++j) bits[j] |= band[j] == r ? bit : 0;
            }
            size_t last = runs;
            while (last > 0 && bits[last - 1] == 0) --last;
            *out += '#';
            AppendNumber(out, r);
            char current = 0;
            int length = 0;
            for (size_t j = 0; j < last; ++j) {
                const char sixel = static_cast<char>(63 + bits[j]);
                if (sixel != current) {
                    Emit(out, current, length);
                    current = sixel;
                    length = 0;
                }
                length += canvas.columns[j].count;
            }
            Emit(out, current, length);
            // The next register starts over at the band's left; after the last, the next band.
            *out += i + 1 < count ? '$' : '-';
        }
    }
    *out += "\x1b\\";
}

}  // namespace front
