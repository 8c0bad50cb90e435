#include "pc/scan_out.h"

#include <cstring>
#include <memory>
#include <vector>

#include "pc/attribute_controller.h"
#include "pc/crtc.h"
#include "pc/dac.h"
#include "pc/display_link.h"
#include "pc/font.h"
#include "pc/memory.h"
#include "pc/vga_version.h"

namespace pc {

namespace {

constexpr int kCols = kTextColumns;
constexpr int kStreamCells = kCols + 1;  // panning shows part of one more cell
constexpr int kCellWidth = 9;
constexpr uint16_t kCellMask = kVideoBytes / 2 - 1;  // addresses wrap at 32 KiB
constexpr uint8_t kNoCursor = 0xFF;

// Everything a visible line's picture depends on; a line whose key is unchanged since it was
// last drawn is not drawn again. Only the colours its cells use count, so that a colour change
// redraws just the lines that show it (the timer's pulse of one colour, say).
struct LineKey {
    Rgb colors[16];  // black where unused
    uint16_t used;   // which of the 16 text colours the line shows
    uint8_t mode;    // the attribute mode control bits that change the drawing
    uint16_t address;
    uint8_t rowscan;
    uint8_t shift;
    uint8_t blank;
    uint8_t blinkhidden;
    uint8_t cursorcell;
    uint8_t cells[kStreamCells * 2];
};

struct LineCells {
    uint8_t ch[kCols], attr[kCols];
    Rgb fg[kCols], bg[kCols];
    bool cursor[kCols];
};

LineKey keys[kVisibleLines];
bool drawn[kVisibleLines];
bool dirty[kVisibleLines];           // drawn anew since the last finished frame
bool charsdirty[kVisibleLines];      // only its characters taken anew, in a frame nobody sees
uint64_t keyversion[kVisibleLines];  // the VGA's version when the line was last keyed
uint64_t keyphase[kVisibleLines];
LineCells linecells[kVisibleLines];
// Each line's pixels as last drawn; a line is read only after it has been drawn, and its
// memory is left untouched until then: a start that shows nothing for a while, or a display
// that takes no pixels, does not wait for it.
std::unique_ptr<Rgb[]> working(new Rgb[kFrameWidth * kFrameHeight]);
bool changed = true;

Frame last;            // black from the boot on
bool pixelson = true;  // the frames carry their pixels

// The frame's pixels, black, where the frames carry them: made when first needed, so that a
// display that shows only the cells never has them made.
void MakePixels() {
    if (pixelson && last.pixels.empty())
        last.pixels.assign(kFrameWidth * kFrameHeight, Rgb{0, 0, 0});
}
bool lastchanged = true;
uint64_t finishversion = ~uint64_t{0};
uint64_t finishphase = ~uint64_t{0};
std::vector<uint8_t> finishvideo(kVideoBytes);

// Cursor and blink phases move every 16 frames: the cursor shows 16 frames and hides 16, the
// foreground of blinking characters changes every 32.
uint64_t Phase() {
    return FrameCount() / 16;
}
bool CursorPhaseOn() {
    return (Phase() & 1) == 0;
}
bool BlinkHidden() {
    return (Phase() & 2) != 0;
}

void MakeKey(int line, LineKey& key) {
    std::memset(&key, 0, sizeof key);
    int cellh = CrtcCellHeight();
    int rowcells = CrtcRowCells();
    int split = CrtcLineCompare();
    int shift = AttrPixelShift();
    uint32_t address;
    int rowscan;
    if (line > split) {
        // Below the line compare the CRTC starts again from address 0 and row scan 0.
        int k = line - split - 1;
        address = static_cast<uint32_t>((k / cellh) * rowcells);
        rowscan = k % cellh;
        if (attr.regs[kAttrModeControl] & 0x20) shift = 0;
    } else {
        int k = line + crtc.presetlatch;
        address = crtc.startlatch + static_cast<uint32_t>((k / cellh) * rowcells);
        rowscan = k % cellh;
    }
    key.address = static_cast<uint16_t>(address & kCellMask);
    key.rowscan = static_cast<uint8_t>(rowscan);
    key.shift = static_cast<uint8_t>(shift);
    key.blank = attr.pas ? 0 : 1;
    key.mode = attr.regs[kAttrModeControl] & 0x0C;
    key.cursorcell = kNoCursor;
    uint8_t cstart = crtc.regs[kCrtcCursorStart] & 0x1F, cend = crtc.regs[kCrtcCursorEnd] & 0x1F;
    if (!(crtc.regs[kCrtcCursorStart] & 0x20) && CursorPhaseOn() && cstart <= cend &&
        rowscan >= cstart && rowscan <= cend) {
        uint16_t offset = static_cast<uint16_t>((CrtcCursorLocation() - key.address) & kCellMask);
        if (offset < kStreamCells) key.cursorcell = static_cast<uint8_t>(offset);
    }
    const bool blink = key.mode & 0x08;
    bool blinking = false;
    for (int j = 0; j < kStreamCells; ++j) {
        uint32_t byte = ((key.address + j) & kCellMask) * 2u;
        uint8_t at = video[byte + 1];
        key.cells[2 * j] = video[byte];
        key.cells[2 * j + 1] = at;
        key.used |=
            static_cast<uint16_t>(1u << (at & 0x0F) | 1u << (blink ? (at >> 4) & 7 : at >> 4));
        blinking = blinking || (at & 0x80);
    }
    key.blinkhidden = blink && blinking && BlinkHidden();
    if (key.blank) return;
    for (int c = 0; c < 16; ++c)
        if (key.used & (1u << c)) key.colors[c] = DacColor(AttrDacIndex(static_cast<uint8_t>(c)));
}

// The line's cells without its pixels: what the pixels would be drawn from, cell by cell.
void TakeCells(int line, const LineKey& key) {
    LineCells& out = linecells[line];
    const bool blink = key.mode & 0x08;
    for (int c = 0; c < kCols; ++c) {
        const uint8_t at = key.cells[2 * c + 1];
        out.ch[c] = key.cells[2 * c];
        out.attr[c] = at;
        if (key.blank) {
            out.fg[c] = out.bg[c] = Rgb{0, 0, 0};
            out.cursor[c] = false;
            continue;
        }
        const Rgb bg = key.colors[blink ? (at >> 4) & 0x07 : at >> 4];
        const bool hidden = blink && (at & 0x80) && key.blinkhidden;
        out.fg[c] = hidden ? bg : key.colors[at & 0x0F];
        out.bg[c] = bg;
        out.cursor[c] = c == key.cursorcell;
    }
}

void Render(int line, const LineKey& key) {
    if (!pixelson) {
        TakeCells(line, key);
        return;
    }
    Rgb* row = working.get() + line * kFrameWidth;
    LineCells& out = linecells[line];
    if (key.blank) {
        std::fill(row, row + kFrameWidth, Rgb{0, 0, 0});
        for (int c = 0; c < kCols; ++c) {
            out.ch[c] = key.cells[2 * c];
            out.attr[c] = key.cells[2 * c + 1];
            out.fg[c] = out.bg[c] = Rgb{0, 0, 0};
            out.cursor[c] = false;
        }
        return;
    }
    const FontTable& font = VgaFont();
    const Rgb* colors = key.colors;
    const bool linegraphics = key.mode & 0x04;
    const bool blink = key.mode & 0x08;
    // The 81 cells make a stream of 729 pixels of which the panning shows 720 from shift on.
    const int shift = key.shift;
    for (int j = 0; j < kStreamCells; ++j) {
        uint8_t ch = key.cells[2 * j];
        uint8_t at = key.cells[2 * j + 1];
        Rgb pair[2] = {colors[blink ? (at >> 4) & 0x07 : at >> 4], colors[at & 0x0F]};
        uint8_t bits = key.rowscan < 16 ? font[ch][key.rowscan] : 0;
        bool hidden = blink && (at & 0x80) && key.blinkhidden;
        if (hidden) bits = 0;
        // Line-graphics characters carry their eighth column into the ninth.
        unsigned bits9 = unsigned{bits} << 1;
        if (linegraphics && ch >= 0xC0 && ch <= 0xDF) bits9 |= bits & 1;
        bool cursor = j == key.cursorcell;
        if (cursor) bits9 = 0x1FF;
        int x0 = j * kCellWidth - shift;
        if (x0 >= 0 && x0 + kCellWidth <= kFrameWidth) {
            Rgb* px = row + x0;
            for (int k = 0; k < kCellWidth; ++k) px[k] = pair[(bits9 >> (8 - k)) & 1];
        } else {
            int kfrom = x0 < 0 ? -x0 : 0;
            int kto = x0 + kCellWidth > kFrameWidth ? kFrameWidth - x0 : kCellWidth;
            for (int k = kfrom; k < kto; ++k) row[x0 + k] = pair[(bits9 >> (8 - k)) & 1];
        }
        if (j < kCols) {
            out.ch[j] = ch;
            out.attr[j] = at;
            out.fg[j] = hidden ? pair[0] : pair[1];
            out.bg[j] = pair[0];
            out.cursor[j] = cursor;
        }
    }
}

uint8_t Mean(unsigned sum) {
    return static_cast<uint8_t>((sum + 8) / 16);
}

void BuildCells(const bool* rowchanged) {
    for (int r = 0; r < kTextRows; ++r) {
        if (!rowchanged[r]) continue;
        for (int c = 0; c < kCols; ++c) {
            const LineCells& top = linecells[r * 16];
            unsigned f[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            bool cursor = false;
            for (int y = r * 16; y < r * 16 + 16; ++y) {
                const LineCells& lc = linecells[y];
                f[0] += lc.fg[c].r, f[1] += lc.fg[c].g, f[2] += lc.fg[c].b;
                b[0] += lc.bg[c].r, b[1] += lc.bg[c].g, b[2] += lc.bg[c].b;
                cursor = cursor || lc.cursor[c];
            }
            Cell& cell = last.cells[r][c];
            cell.ch = top.ch[c];
            cell.attr = top.attr[c];
            cell.fg = Rgb{Mean(f[0]), Mean(f[1]), Mean(f[2])};
            cell.bg = Rgb{Mean(b[0]), Mean(b[1]), Mean(b[2])};
            cell.cursor = cursor;
        }
    }
}

// Nobody sees this frame: only the characters of the rows' top lines count (is it still the
// boot screen? what will the cells of the next frame seen hold?). Every line is drawn in full
// once a frame is seen again.
void TakeUnseenLine(int line) {
    drawn[line] = false;
    changed = true;
    if (line % 16 != 0) return;
    LineKey key;
    MakeKey(line, key);
    charsdirty[line] = true;
    LineCells& out = linecells[line];
    for (int c = 0; c < kCols; ++c) {
        out.ch[c] = key.cells[2 * c];
        out.attr[c] = key.cells[2 * c + 1];
    }
}

// The characters of rows that nobody saw change, for the cells of the next frame that is seen.
void BuildCharacters(const bool* charschanged, const bool* rowchanged) {
    for (int r = 0; r < kTextRows; ++r) {
        if (!charschanged[r] || rowchanged[r]) continue;
        const LineCells& top = linecells[r * 16];
        for (int c = 0; c < kCols; ++c) {
            last.cells[r][c].ch = top.ch[c];
            last.cells[r][c].attr = top.attr[c];
        }
    }
}

}  // namespace

void ResetScanOut() {
    std::memset(drawn, 0, sizeof drawn);
    std::memset(dirty, 0, sizeof dirty);
    std::memset(charsdirty, 0, sizeof charsdirty);
    changed = true;
    pixelson = true;
    // The frame goes black; its pixels are made black again when first needed, in the memory
    // they had.
    std::vector<Rgb> pixels = std::move(last.pixels);
    pixels.clear();
    last = Frame{};
    last.pixels = std::move(pixels);
    finishversion = ~uint64_t{0};
    finishphase = ~uint64_t{0};
}

void DrawScanLine(int line) {
    if (line == 0) CrtcLatchPresetRowScan();
    // The quick test of a frame like the last: no register, colour or phase has moved since the
    // line was keyed, so only its video memory can differ.
    if (drawn[line] && keyversion[line] == vgaversion && keyphase[line] == Phase()) {
        const LineKey& old = keys[line];
        if (old.address + kStreamCells <= kCellMask + 1 &&
            std::memcmp(video + old.address * 2u, old.cells, sizeof old.cells) == 0)
            return;
    }
    if (FramesUnseen()) {
        TakeUnseenLine(line);
        return;
    }
    LineKey key;
    MakeKey(line, key);
    keyversion[line] = vgaversion;
    keyphase[line] = Phase();
    if (drawn[line] && std::memcmp(&key, &keys[line], sizeof key) == 0) return;
    keys[line] = key;
    changed = true;
    dirty[line] = true;
    drawn[line] = true;
    Render(line, key);
}

// The row that holds the last scan line above the split.
int SpareRow() {
    const int split = CrtcLineCompare();
    return split >= kVisibleLines - 1 ? kTextRows - 1 : split / 16;
}

void FinishFrame(uint64_t number) {
    Rgb border = attr.pas ? DacColor(AttrBorderDacIndex()) : Rgb{0, 0, 0};
    uint8_t cstart = crtc.regs[kCrtcCursorStart] & 0x1F, cend = crtc.regs[kCrtcCursorEnd] & 0x1F;
    const int sparerow = SpareRow();
    lastchanged = changed || border != last.border || cstart != last.cursorstart ||
                  cend != last.cursorend || sparerow != last.sparerow;
    last.sparerow = sparerow;
    if (lastchanged) {
        // Only the lines drawn anew since the last frame are copied over. A line nobody saw
        // has only new characters: its pixels and colours stay as they were until it is drawn.
        bool rowchanged[kTextRows] = {};
        bool charschanged[kTextRows] = {};
        for (int y = 0; y < kVisibleLines; ++y) {
            charschanged[y / 16] |= charsdirty[y];
            charsdirty[y] = false;
            if (!dirty[y]) continue;
            dirty[y] = false;
            rowchanged[y / 16] = true;
            if (!pixelson) continue;
            MakePixels();
            std::memcpy(last.pixels.data() + y * kFrameWidth, working.get() + y * kFrameWidth,
                        sizeof(Rgb) * kFrameWidth);
        }
        BuildCells(rowchanged);
        BuildCharacters(charschanged, rowchanged);
        last.border = border;
        last.cursorstart = cstart;
        last.cursorend = cend;
    }
    last.number = number;
    changed = false;
    finishversion = vgaversion;
    finishphase = Phase();
    if (std::memcmp(finishvideo.data(), video, kVideoBytes) != 0)
        std::memcpy(finishvideo.data(), video, kVideoBytes);
}

bool DrawnCellsAre(const uint8_t* text) {
    for (int r = 0; r < kTextRows; ++r) {
        const LineCells& top = linecells[r * 16];
        for (int c = 0; c < kCols; ++c, text += 2) {
            if (top.ch[c] != text[0] || top.attr[c] != text[1]) return false;
        }
    }
    return true;
}

bool FrameWouldChange() {
    return changed || finishversion != vgaversion || finishphase != Phase() ||
           std::memcmp(finishvideo.data(), video, kVideoBytes) != 0;
}

bool LastFrameChanged() {
    return lastchanged;
}

const Frame& LastFrame() {
    MakePixels();
    return last;
}

void SetFramePixels(bool on) {
    if (on == pixelson) return;
    pixelson = on;
    if (!on) {
        last.pixels.clear();
        last.pixels.shrink_to_fit();
        return;
    }
    // Every line is drawn again, pixels and all, in the next frame.
    std::memset(drawn, 0, sizeof drawn);
    changed = true;
}

}  // namespace pc
