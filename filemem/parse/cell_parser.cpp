#include "filemem/parse/cell_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filemem/parse/cell_copy.h"
#include "pc/pc.h"

namespace {

using cellcopy::ChunkMasks;
using cellcopy::kNulGlyph;
using cellcopy::kTabMarker;
using cellcopy::PutCell;

// The chunk loop takes 64 bytes at a time, and reads up to a chunk past them.
constexpr uint32_t kChunk = 64;
constexpr uint32_t kReadAhead = 2 * kChunk;

// How far ahead of the parse the piece is asked for: a step of the parse waits for the bytes it
// looks at before it knows where the next one begins, so they should be in the cache by then.
constexpr uint32_t kPrefetch = 2048;

// How far past the next cell a step of the parse may write: three runs of 32 cells and a tab's
// cells. The parse ends by filling what it may have written beyond its last cell.
constexpr uint32_t kWriteAhead = 3 * 64 + 16;

// A tab's marker and the seven blanks that may follow it, stored at once and advanced over
// by as many cells as the tab takes.
constexpr uint8_t kTabCells[16] = {kTabMarker, CTRL_ATTR, ' ', TEXT_ATTR, ' ', TEXT_ATTR,
                                   ' ',        TEXT_ATTR, ' ', TEXT_ATTR, ' ', TEXT_ATTR,
                                   ' ',        TEXT_ATTR, ' ', TEXT_ATTR};

// Masks by special byte, so that a line feed and a tab are told apart without a branch.
constexpr auto MaskOf(uint8_t which) {
    struct Table {
        uint32_t m[32];
    } t{};
    t.m[which] = ~0u;
    return t;
}
constexpr auto kLineFeedTable = MaskOf(0x0A);
constexpr auto kTabTable = MaskOf(0x09);
constexpr const uint32_t (&kLineFeedMask)[32] = kLineFeedTable.m;
constexpr const uint32_t (&kTabMask)[32] = kTabTable.m;

// Where a parse stands: the next input byte, the next cell's offset in dat, the entries in
// the tables, and the offset of the current line's first cell (the column is the distance
// from it).
struct Cursor {
    const uint8_t* in;
    uint32_t i, nl, linestart;
};

inline uint32_t Ones(uint64_t x) {
    return static_cast<uint32_t>(__builtin_popcountll(x));
}

// What a chunk holds decides how it is taken: prose (no special byte but line ends), code (tabs
// and line ends), read as UTF-8 characters beyond ASCII, anything else.
enum class ChunkKind { Prose, Code, Utf8, Other };

template <class Copy, bool kUtf8>
inline ChunkKind KindOf(const ChunkMasks& m) {
    if (kUtf8 && m.high) return ChunkKind::Utf8;
    if (!(m.special & ~m.removed)) return ChunkKind::Prose;
    if (!(m.special & ~(m.removed | m.tabs))) return ChunkKind::Code;
    return ChunkKind::Other;
}

// The limits of the chunk loop: the piece, dat and the tables must not end within a chunk.
struct ChunkLimits {
    const uint8_t* inend;
    uint32_t size, linecap;
    // Room for a chunk without tabs.
    bool Room(const Cursor& at) const {
        return inend - at.in >= ptrdiff_t{kReadAhead} && at.nl < linecap &&
               at.i + 2 * kChunk + kWriteAhead <= size;
    }
    // Room for this chunk's tabs too: each takes 8 cells at most.
    bool Fits(const Cursor& at, const ChunkMasks& m) const {
        return at.i + 2 * kChunk + 14 * Ones(m.tabs) + kWriteAhead <= size;
    }
};

// The cell offset where the line after the line feed at p of a packed chunk begins: i plus the
// cells of the bytes kept before it.
template <class Copy>
inline uint16_t LineStartAt(uint32_t i, uint64_t removed, uint32_t p) {
    return static_cast<uint16_t>(i + 2 * (p - Ones(removed & Copy::Low(p))));
}

// A chunk of ordinary bytes and many line feeds and carriage returns (short lines): its cells
// are packed at once, and the line starts of its line feeds computed from their positions,
// without a branch on where they fall. When the table fills inside the chunk,
// the parse ends at the line feed that fills it. False when the parse has ended.
template <class Copy>
inline bool PackChunk(uint8_t* dat, uint16_t* fofs, uint32_t linecap, const ChunkMasks& m,
                      Cursor& at) {
    const uint8_t* const chunk = at.in;
    uint64_t lf = m.linefeeds, removed = m.removed;
    uint32_t count = Ones(lf);
    const uint8_t* next = chunk + kChunk;
    if (at.nl + count >= linecap) {
        uint64_t last = lf;  // the line feed that fills the table
        for (uint32_t k = at.nl + 1; k < linecap; ++k) last &= last - 1;
        const uint32_t q = Copy::Tz(last);
        removed |= ~Copy::Low(q + 1);  // past it, no byte gives a cell
        lf &= Copy::Low(q + 1);
        count = linecap - at.nl;
        next = chunk + q + 1;
    }
    const uint32_t i = at.i;
    Copy::Compress(chunk, removed, dat + i);
    const uint64_t second = lf & (lf - 1);
    fofs[at.nl] = LineStartAt<Copy>(i, removed, Copy::Tz(lf));
    fofs[at.nl + 1] = LineStartAt<Copy>(i, removed, Copy::Tz(second));
    if (count > 2) {
        uint32_t k = at.nl + 2;
        if (removed == ~uint64_t{0}) {  // nothing but line ends: every line starts at i
            std::fill(fofs + k, fofs + at.nl + count, static_cast<uint16_t>(i));
        } else {
            for (uint64_t rest = second & (second - 1); rest; rest &= rest - 1)
                fofs[k++] = LineStartAt<Copy>(i, removed, Copy::Tz(rest));
        }
    }
    const uint32_t lastline =
        LineStartAt<Copy>(i, removed, 63u - static_cast<uint32_t>(__builtin_clzll(lf | 1)));
    const uint32_t had = lf ? ~0u : 0u;
    at.linestart = (lastline & had) | (at.linestart & ~had);
    at.nl += count;
    at.i = i + 2 * (kChunk - Ones(removed));
    at.in = next;
    return at.nl < linecap;
}

// The low 16 bits of an address in dat: their difference from those of dat is its offset there.
inline uint16_t LowBits(const uint8_t* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// Source code: chunks whose special bytes are tabs, line feeds and carriage returns only.
// Each step takes the run of ordinary bytes up to a special byte and that byte, with the tabs
// that follow it when it is a line feed or a tab: a line end and the indentation after it are
// one step, and so is a run of tabs. There is no branch on which byte it is: the cells of four
// tabs are stored whatever the byte, and the line start whatever the byte; what the byte is
// decides only how far the parse moves on. The first tab of a run reaches the next stop, each
// later tab and each tab that begins a line takes 8 cells. A run of ordinary bytes may go on
// into the next chunk; its cells are stored by the step that ends it. Stops before a chunk
// with other special bytes, or with no tab for a while (prose), or near the end of dat, and
// just past the line feed that fills the table. Only near those ends are a chunk's tabs and
// line feeds counted.
template <class Copy, bool kUtf8>
inline Cursor CodeRun(TBlock* b, Cursor at, const ChunkLimits& lim) {
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    // Pointers rather than offsets, so that the loop's values keep to registers.
    uint8_t* out = dat + at.i;                 // the next cell
    const uint8_t* line = dat + at.linestart;  // the current line's first cell
    uint16_t* entry = fofs + at.nl;            // the next line start
    const uint8_t* from = at.in;               // the first byte not yet taken
    const uint8_t* chunk = at.in;
    uint32_t plain = 0;  // chunks in a row without tabs
    // Far enough from the ends of dat and the table for a chunk whatever it holds.
    constexpr uint32_t kAnyChunk = 2 * kChunk + 14 * kChunk + kWriteAhead;
    const uint8_t* const outsafe = dat + (lim.size > kAnyChunk ? lim.size - kAnyChunk : 0);
    const uint16_t* const entrysafe = fofs + (lim.linecap > kChunk ? lim.linecap - kChunk : 0);
    // The masks of each chunk are taken a chunk ahead, so that they are ready when the steps of
    // the chunk before end, at a count no branch predicts.
    cellcopy::CodeMasks ahead{};
    if (lim.inend - chunk >= ptrdiff_t{kReadAhead}) ahead = Copy::template Code<kUtf8>(chunk);
    while (lim.inend - chunk >= ptrdiff_t{kReadAhead}) {
        __builtin_prefetch(chunk + kPrefetch);
        const cellcopy::CodeMasks m = ahead;
        ahead = Copy::template Code<kUtf8>(chunk + kChunk);
        uint64_t tabs = m.tabs, lfs = m.linefeeds, special = m.special;
        // Code has the odd line without a tab; prose goes on without.
        if (m.other || (!tabs && ++plain > 2)) break;
        bool fills = false;  // at a line feed of this chunk
        if (out >= outsafe || entry >= entrysafe) [[unlikely]] {
            const auto nl = static_cast<uint32_t>(entry - fofs);
            if (nl + Ones(lfs) >= lim.linecap) {
                // The parse ends at the line feed that fills it, taking no tab after it.
                uint64_t last = lfs;
                for (uint32_t k = nl + 1; k < lim.linecap; ++k) last &= last - 1;
                const uint64_t upto = Copy::Low(Copy::Tz(last) + 1);
                tabs &= upto;
                lfs &= upto;
                special &= upto;
                fills = true;
            }
            if (static_cast<uint32_t>(out - dat) + 2 * kChunk + 14 * Ones(tabs) + kWriteAhead >
                lim.size)
                break;
        }
        if (tabs) plain = 0;
        uint64_t mask = special & ~(tabs & (tabs | lfs) << 1);
        while (mask) {
            const uint8_t* const next = chunk + Copy::Tz(mask);
            mask &= mask - 1;
            Copy::Expand32(from, out);
            if (next - from > 32) [[unlikely]] {
                Copy::Expand32(from + 32, out + 64);
                if (next - from > 64) Copy::Expand32(from + 64, out + 128);
            }
            out += 2 * (next - from);
            const auto p = static_cast<uint32_t>(next - chunk);
            const uint32_t istab = static_cast<uint32_t>(tabs >> p) & 1;
            const uint32_t islf = static_cast<uint32_t>(lfs >> p) & 1;
            // The tabs from p (a tab), or after p (a line feed); none after a carriage return.
            const uint32_t k = Copy::Tz(~(tabs >> p >> islf));
            const uint32_t intab = static_cast<uint32_t>(out - line) & 14 & (0u - istab);
            uint8_t* const later = out + 16 - intab;  // where the run's second tab begins
            std::memcpy(out, kTabCells, sizeof kTabCells);
            for (uint32_t t = 0; t < 3; ++t)
                std::memcpy(later + 16 * t, kTabCells, sizeof kTabCells);
            if (k > 4) [[unlikely]]
                for (uint32_t t = 3; t + 1 < k; ++t)
                    std::memcpy(later + 16 * t, kTabCells, sizeof kTabCells);
            *entry = LowBits(out);  // less dat's, below
            entry += islf;
            line = islf ? out : line;
            out = later + 16 * k - 16;
            from = next + 1 + k - istab;
        }
        if (fills) [[unlikely]] {
            chunk = from;  // just past that line feed
            break;
        }
        chunk += kChunk;
        // What is left of the run waits for the step that ends it, 32 bytes at most.
        while (chunk - from > 32) [[unlikely]] {
                Copy::Expand32(from, out);
                from += 32;
                out += 64;
            }
    }
    // The line starts are offsets in dat: the loop stored the low bits of their addresses.
    const uint16_t base = LowBits(dat);
    for (uint16_t* e = fofs + at.nl; e < entry; ++e) *e = static_cast<uint16_t>(*e - base);
    const auto rest = static_cast<uint32_t>(chunk - from);
    Copy::Expand32(from, out);
    return Cursor{chunk, static_cast<uint32_t>(out - dat) + 2 * rest,
                  static_cast<uint32_t>(entry - fofs), static_cast<uint32_t>(line - dat)};
}

// Any other chunk, special byte by special byte, as in TabChunk but with a branch for the rare
// ones (form feeds, other control bytes). False before a NUL, whose runs the general loop
// stores in bulk.
template <class Copy>
inline bool MixedChunk(uint8_t* dat, uint16_t* fofs, const ChunkMasks& m, Cursor& at) {
    constexpr uint32_t kCommon = 1u << 0x09 | 1u << 0x0A | 1u << 0x0D;
    const uint8_t* const chunk = at.in;
    uint64_t mask = m.special;
    const uint8_t* in = at.in;
    uint32_t i = at.i, nl = at.nl, linestart = at.linestart;
    while (mask) {
        const uint8_t* next = chunk + __builtin_ctzll(mask);
        mask &= mask - 1;
        Copy::Expand32(in, dat + i);
        if (next - in > 32) Copy::Expand32(in + 32, dat + i + 64);
        i += static_cast<uint32_t>(2 * (next - in));
        in = next;
        const uint32_t c = *in;
        if (kCommon >> c & 1u) {
            const uint32_t lf = kLineFeedMask[c], tab = kTabMask[c];  // all ones or none
            const uint32_t d = i - linestart;
            std::memcpy(dat + i, kTabCells, sizeof kTabCells);
            fofs[nl] = static_cast<uint16_t>(i);
            nl -= lf;
            linestart += d & lf;
            in = next + 1;
            i += (16 - (d & 14)) & tab;  // to the next stop
        } else if (c == 0x0C) {
            ++in;
            fofs[nl] = static_cast<uint16_t>(i);
            PutCell(dat + i, 0x0C, CTRL_ATTR);
            fofs[nl + 1] = static_cast<uint16_t>(i + 2);
            nl += 2;
            i += 2;
            linestart = i;
        } else if (c == 0x00) {
            at = Cursor{in, i, nl, linestart};
            return false;
        } else {
            PutCell(dat + i, static_cast<uint8_t>(c), CTRL_ATTR);
            i += 2;
            ++in;
        }
    }
    const auto rest = static_cast<uint32_t>(chunk + kChunk - in);
    Copy::Expand32(in, dat + i);
    if (rest > 32) Copy::Expand32(in + 32, dat + i + 64);
    at = Cursor{chunk + kChunk, i + 2 * rest, nl, linestart};
    return true;
}

// The cells of a UTF-8 character, in the control colour where the code page has neither it nor
// a look-alike.
inline uint8_t AttrOf(const pc::Cp437Cells& c) {
    return c.replaced ? CTRL_ATTR : TEXT_ATTR;
}

// A UTF-8 character's cells ready to store, from its packed cells (pc/cp437.h) and its length:
// the three cells with their colours in the low six bytes, the bytes its cells take in the
// seventh, its own bytes in the eighth.
inline uint64_t StoredCells(uint32_t e, uint32_t length) {
    const uint64_t attr = e >> 26 & 1 ? CTRL_ATTR : TEXT_ATTR;
    return (e & 0xFFu) | uint64_t{e & 0xFF00u} << 8 | uint64_t{e & 0xFF0000u} << 16 |
           attr * 0x0000010001000100ull | uint64_t{2 * (e >> 24 & 3)} << 48 |
           uint64_t{length} << 56;
}

// The stored cells of the characters that text beyond ASCII is nearly all made of, found from
// their first byte without a branch on their kind. Each first byte has a rule: where its
// characters' entries begin, which bits of the bytes after it choose among them, and which
// bits those bytes must have. An entry of no length stands for a character the table does not
// hold, and a rule that no bytes meet for a first byte whose characters it holds none of.
struct LeadRule {
    uint16_t base, high;  // the entry: base + (bytes >> shift & high) + (bytes >> 16 & low)
    uint8_t shift, low;
    uint32_t mask, bits;  // the bits of the four bytes read that such a character fixes
};
// Two bytes (U+0080 to U+07FF, each first byte 64 of them), three from 0xE2 (U+2000 to U+2FFF,
// of which the code page's tables reach U+26FF: quotes, dashes, signs, box drawing), and the
// ideographs of China, Japan and Korea (U+4E00 to U+9FFF, all wide, all alike): those from
// 0xE4 by their second byte, the rest one entry.
constexpr uint32_t kTwoByteCells = pc::CP437_CELLS_LOW_END - 0x80;
constexpr uint32_t kPunctuationFirst = kTwoByteCells, kPunctuation = 0x1000;
constexpr uint32_t kIdeographLeadFirst = kPunctuationFirst + kPunctuation;
constexpr uint32_t kWideEntry = kIdeographLeadFirst + 64, kOtherEntry = kWideEntry + 1;
struct CommonCells {
    uint64_t e[kOtherEntry + 1];
    LeadRule rule[256];
};

const CommonCells& CommonCellsTable() {
    static const CommonCells table = [] {
        CommonCells t{};
        for (uint32_t k = 0; k < kTwoByteCells; ++k) t.e[k] = StoredCells(pc::kCp437CellsLow[k], 2);
        constexpr uint32_t kHeld = pc::CP437_CELLS_HIGH_END - pc::CP437_CELLS_HIGH_FIRST;
        static_assert(pc::CP437_CELLS_HIGH_FIRST == 0x2000 && kHeld <= kPunctuation);
        for (uint32_t k = 0; k < kHeld; ++k)
            t.e[kPunctuationFirst + k] = StoredCells(pc::kCp437CellsHigh[k], 3);
        const uint64_t wide = StoredCells(pc::PackedCp437CellsOf(0x4E00), 3);
        for (uint32_t k = 0x4E00 >> 6 & 0x3F; k < 64; ++k) t.e[kIdeographLeadFirst + k] = wide;
        t.e[kWideEntry] = wide;
        for (LeadRule& r : t.rule) r = LeadRule{kOtherEntry, 0, 0, 0, 0, 1};
        constexpr uint32_t kTwo = 0xC000, kThree = 0xC0C000;  // the continuations' top bits
        for (uint32_t lead = 0xC2; lead < 0xE0; ++lead)
            t.rule[lead] = LeadRule{
                static_cast<uint16_t>(((lead & 0x1F) << 6) - 0x80), 0x3F, 8, 0, kTwo, 0x8000};
        t.rule[0xE2] = LeadRule{kPunctuationFirst, 0xFC0, 2, 0x3F, kThree, 0x808000};
        t.rule[0xE4] = LeadRule{kIdeographLeadFirst, 0x3F, 8, 0, kThree, 0x808000};
        for (uint32_t lead = 0xE5; lead < 0xEA; ++lead)
            t.rule[lead] = LeadRule{kWideEntry, 0, 0, 0, kThree, 0x808000};
        return t;
    }();
    return table;
}

// The stored cells of the UTF-8 character (or the byte that begins none) from the byte lead at
// in, four bytes of which may be read.
inline uint64_t StoredCellsAt(const CommonCells& common, const uint8_t* in, uint32_t lead) {
    uint32_t w;
    std::memcpy(&w, in, sizeof w);
    const LeadRule& r = common.rule[lead];
    const uint64_t cells = common.e[r.base + (w >> r.shift & r.high) + (w >> 16 & r.low)];
    if (((w & r.mask) != r.bits) | (cells >> 56 == 0)) [[unlikely]] {
        const uint64_t u = pc::PackedUtf8CellsAt(in, 4);
        return StoredCells(static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32));
    }
    return cells;
}

// Text read as UTF-8 with characters beyond ASCII: special byte by special byte as a mixed
// chunk is taken, and a character beyond ASCII at a time, each its cells, from where its first
// byte is (a byte of 0x80 to 0xBF that follows none is no character and stays in the run as
// itself). The parse of the chunk begins at at.in, which a character of the chunk before may
// have reached past its start; a character may reach into the next chunk in turn. False before
// a NUL, whose runs the general loop stores in bulk.
template <class Copy>
inline bool Utf8Chunk(uint8_t* dat, uint16_t* fofs, const CommonCells& common, const ChunkMasks& m,
                      const uint8_t* chunk, Cursor& at) {
    constexpr uint32_t kCommon = 1u << 0x09 | 1u << 0x0A | 1u << 0x0D;
    uint64_t mask = m.special | Copy::Leads(chunk);
    const uint8_t* in = at.in;
    uint32_t i = at.i, nl = at.nl, linestart = at.linestart;
    while (mask) {
        const uint8_t* next = chunk + Copy::Tz(mask);
        mask &= mask - 1;
        if (next < in) continue;  // a byte of the character before
        Copy::Expand32(in, dat + i);
        if (next - in > 32) Copy::Expand32(in + 32, dat + i + 64);
        i += static_cast<uint32_t>(2 * (next - in));
        in = next;
        const uint32_t c = *in;
        if (c >= 0x80) {
            // Within the chunk loop's limits the piece holds the whole character, and dat its
            // three cells at most: they are stored at once, with a cell past them.
            const uint64_t cells = StoredCellsAt(common, in, c);
            std::memcpy(dat + i, &cells, sizeof cells);
            i += static_cast<uint32_t>(cells >> 48 & 0xFF);
            in += cells >> 56;
        } else if (kCommon >> c & 1u) {
            const uint32_t lf = kLineFeedMask[c], tab = kTabMask[c];  // all ones or none
            const uint32_t d = i - linestart;
            std::memcpy(dat + i, kTabCells, sizeof kTabCells);
            fofs[nl] = static_cast<uint16_t>(i);
            nl -= lf;
            linestart += d & lf;
            in = next + 1;
            i += (16 - (d & 14)) & tab;  // to the next stop
        } else if (c == 0x0C) {
            ++in;
            fofs[nl] = static_cast<uint16_t>(i);
            PutCell(dat + i, 0x0C, CTRL_ATTR);
            fofs[nl + 1] = static_cast<uint16_t>(i + 2);
            nl += 2;
            i += 2;
            linestart = i;
        } else if (c == 0x00) {
            at = Cursor{in, i, nl, linestart};
            return false;
        } else {
            PutCell(dat + i, static_cast<uint8_t>(c), CTRL_ATTR);
            i += 2;
            ++in;
        }
    }
    const uint8_t* const end = chunk + kChunk;
    if (in < end) {
        const auto rest = static_cast<uint32_t>(end - in);
        Copy::Expand32(in, dat + i);
        if (rest > 32) Copy::Expand32(in + 32, dat + i + 64);
        i += 2 * rest;
        in = end;
    }
    at = Cursor{in, i, nl, linestart};
    return true;
}

// Chunks read as UTF-8, at steps of 64 bytes: where a character reaches into the next chunk,
// that chunk's parse begins after it, but the chunk is where it would be without it, so that
// where it lies waits for no character's length.
template <class Copy>
inline Cursor Utf8Run(TBlock* b, Cursor at, const ChunkLimits& lim) {
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    const CommonCells& common = CommonCellsTable();
    const uint8_t* chunk = at.in;
    while (lim.Room(at)) {
        __builtin_prefetch(chunk + kPrefetch);
        const ChunkMasks m = Copy::Masks(chunk);
        if (!m.high || !lim.Fits(at, m)) break;
        // Two entries at most for each special byte: the table must not fill inside.
        if (at.nl + 2 * Ones(m.special) >= lim.linecap) break;
        if (!Utf8Chunk<Copy>(dat, fofs, common, m, chunk, at)) break;
        chunk += kChunk;
    }
    return at;
}

// Prose, from where the parse stands to the next line end: the cells of the next 64 bytes are
// stored whatever they hold, and the parse moves on past the first line feed or carriage
// return among them, or past all 64 when there is none. Lines are seldom much longer than
// that, so this costs one step a line, whatever its length, and no branch on it. Where line
// ends come thick (short lines) the 64 bytes are packed at once instead. Stops before any other
// special byte, and read as UTF-8 before a character beyond ASCII.
template <class Copy, bool kUtf8>
inline Cursor ProseRun(TBlock* b, Cursor at, ChunkLimits lim) {
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    while (lim.Room(at)) {
        __builtin_prefetch(at.in + kPrefetch);
        const ChunkMasks m = Copy::Masks(at.in);
        const uint64_t ends = kUtf8 ? m.special | m.high : m.special;
        if (Copy::kCompress && Ones(m.removed) >= 3 && !(ends & ~m.removed)) {
            if (!PackChunk<Copy>(dat, fofs, lim.linecap, m, at)) break;
            continue;
        }
        const uint32_t p = Copy::Tz(ends);
        Copy::Expand32(at.in, dat + at.i);
        Copy::Expand32(at.in + 32, dat + at.i + 64);
        const uint32_t i = at.i + 2 * p;
        if (ends & (0 - ends) & ~m.removed) {  // a tab or another control byte, or UTF-8
            at.i = i;
            at.in += p;
            break;
        }
        // Computed, not branched on: whether the 64 bytes hold their line's end is anyone's
        // guess in prose.
        const uint32_t within = (p >> 6) ^ 1u;
        const uint32_t lf = 0u - (static_cast<uint32_t>(m.linefeeds >> (p & 63)) & within);
        fofs[at.nl] = static_cast<uint16_t>(i);
        at.nl -= lf;
        at.linestart = (i & lf) | (at.linestart & ~lf);
        at.i = i;
        at.in += p + within;
    }
    return at;
}

// Chunk after chunk of one kind, until a chunk of another kind or a limit comes. Each kind has
// a loop of its own, compiled apart, so that its values keep to registers.
template <class Copy, ChunkKind kKind, bool kUtf8>
inline Cursor ChunkRun(TBlock* b, Cursor at, ChunkLimits lim) {
    if (kKind == ChunkKind::Prose) return ProseRun<Copy, kUtf8>(b, at, lim);
    if (kKind == ChunkKind::Code) return CodeRun<Copy, kUtf8>(b, at, lim);
    if (kKind == ChunkKind::Utf8) return Utf8Run<Copy>(b, at, lim);
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    while (lim.Room(at)) {
        __builtin_prefetch(at.in + kPrefetch);
        const ChunkMasks m = Copy::Masks(at.in);
        if (KindOf<Copy, kUtf8>(m) != kKind || !lim.Fits(at, m)) break;
        // Two entries at most for each special byte: the table must not fill inside.
        if (at.nl + 2 * Ones(m.special) >= lim.linecap) break;
        if (!MixedChunk<Copy>(dat, fofs, m, at)) break;
    }
    return at;
}

#ifdef VEXO_X86
#define VEXO_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt"), flatten, noinline))
template <bool kUtf8>
VEXO_AVX2_TARGET Cursor ProseAvx2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Avx2, ChunkKind::Prose, kUtf8>(b, at, lim);
}
template <bool kUtf8>
VEXO_AVX2_TARGET Cursor CodeAvx2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Avx2, ChunkKind::Code, kUtf8>(b, at, lim);
}
template <bool kUtf8>
VEXO_AVX2_TARGET Cursor OtherAvx2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Avx2, ChunkKind::Other, kUtf8>(b, at, lim);
}
VEXO_AVX2_TARGET Cursor Utf8Avx2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Avx2, ChunkKind::Utf8, true>(b, at, lim);
}
#undef VEXO_AVX2_TARGET
template <bool kUtf8>
__attribute__((flatten, noinline)) Cursor ProseSse2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Sse2, ChunkKind::Prose, kUtf8>(b, at, lim);
}
template <bool kUtf8>
__attribute__((flatten, noinline)) Cursor CodeSse2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Sse2, ChunkKind::Code, kUtf8>(b, at, lim);
}
template <bool kUtf8>
__attribute__((flatten, noinline)) Cursor OtherSse2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Sse2, ChunkKind::Other, kUtf8>(b, at, lim);
}
__attribute__((flatten, noinline)) Cursor Utf8Sse2(TBlock* b, Cursor at, ChunkLimits lim) {
    return ChunkRun<cellcopy::Sse2, ChunkKind::Utf8, true>(b, at, lim);
}
template <bool kUtf8>
Cursor RunOf(cellcopy::Avx2, ChunkKind kind, TBlock* b, Cursor at, ChunkLimits lim) {
    if (kind == ChunkKind::Prose) return ProseAvx2<kUtf8>(b, at, lim);
    if (kind == ChunkKind::Utf8) return Utf8Avx2(b, at, lim);
    return kind == ChunkKind::Code ? CodeAvx2<kUtf8>(b, at, lim) : OtherAvx2<kUtf8>(b, at, lim);
}
template <bool kUtf8>
Cursor RunOf(cellcopy::Sse2, ChunkKind kind, TBlock* b, Cursor at, ChunkLimits lim) {
    if (kind == ChunkKind::Prose) return ProseSse2<kUtf8>(b, at, lim);
    if (kind == ChunkKind::Utf8) return Utf8Sse2(b, at, lim);
    return kind == ChunkKind::Code ? CodeSse2<kUtf8>(b, at, lim) : OtherSse2<kUtf8>(b, at, lim);
}
template <bool kUtf8>
__attribute__((target("avx2"))) ChunkKind KindAt(cellcopy::Avx2, const uint8_t* chunk) {
    return KindOf<cellcopy::Avx2, kUtf8>(cellcopy::Avx2::Masks(chunk));
}
template <bool kUtf8>
ChunkKind KindAt(cellcopy::Sse2, const uint8_t* chunk) {
    return KindOf<cellcopy::Sse2, kUtf8>(cellcopy::Sse2::Masks(chunk));
}

// The chunk loop: runs of chunks of one kind, for as long as the limits allow and the runs
// make progress.
template <bool kUtf8, class Copy>
Cursor Chunks(Copy, TBlock* b, Cursor at, const uint8_t* inend) {
    const ChunkLimits lim{inend, b->size, b->maxlines - 1u};
    while (lim.Room(at)) {
        const uint8_t* before = at.in;
        at = RunOf<kUtf8>(Copy{}, KindAt<kUtf8>(Copy{}, at.in), b, at, lim);
        if (at.in == before) break;
    }
    return at;
}
#endif
template <bool kUtf8>
Cursor Chunks(cellcopy::Word, TBlock*, Cursor at, const uint8_t*) {
    return at;
}

// Each line's length is the distance to the next line's start.
inline void LengthsFromStarts(const uint16_t* fofs, uint16_t* zlen, uint32_t n) {
    uint32_t k = 0;
#ifdef VEXO_X86
    for (; k + 9 <= n; k += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fofs + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fofs + k + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(zlen + k), _mm_sub_epi16(next, here));
    }
#endif
    for (; k + 1 < n; ++k) zlen[k] = static_cast<uint16_t>(fofs[k + 1] - fofs[k]);
}

// Offset just past the last line end (line feed or form feed) in buf[0, end).
uint32_t PastLastLineEnd(const uint8_t* buf, const uint8_t* end) {
    const void* lf = memrchr(buf, 0x0A, static_cast<size_t>(end - buf));
    const uint8_t* from = lf ? static_cast<const uint8_t*>(lf) + 1 : buf;
    const void* ff = memrchr(from, 0x0C, static_cast<size_t>(end - from));
    const uint8_t* last = ff ? static_cast<const uint8_t*>(ff) + 1 : from;
    return static_cast<uint32_t>(last - buf);
}

// The whole parse, once per kind of copy: the chunk loop where it can run, one run and the
// byte after it at a time where a limit is near. Each entry point below flattens it together
// with its copies, so that the AVX2 one is compiled for AVX2 throughout.
// cut: buf is a piece from the middle of the file, whose lines end at its last line feed. It is
// parsed whole, past that line feed if the limits allow, so that the line feed need not be
// looked for before: the line begun after it is not kept, and its cells are filled again. False
// when a form feed follows that line feed, whose lines the piece must not give: then the parse
// is to be made again over the bytes up to the line feed.
template <class Copy, bool kUtf8>
inline bool ParseLoop(TBlock* b, const uint8_t* buf, uint32_t n, bool endline, bool cut) {
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    uint16_t* const zlen = b->zlen;
    const uint32_t size = b->size;
    const uint32_t linecap = b->maxlines - 1u;  // the parse stops with this many entries
    const uint8_t* const inend = buf + n;
    Cursor at{buf, 0, 1, 0};

    // The lengths follow from the starts, and are filled in once at the end.
    auto lineStart = [&](uint32_t offset) {
        fofs[at.nl] = static_cast<uint16_t>(offset);
        at.linestart = offset;
        ++at.nl;
    };

    while (at.in < inend && at.i < size && at.nl < linecap) {
        if (Copy::kChunks && at.i != 0) {
            const uint8_t* before = at.in;
            at = Chunks<kUtf8>(Copy{}, b, at, inend);
            if (at.in != before) continue;
        }
        const uint32_t room = (size - at.i) / 2;
        const uint32_t rest = static_cast<uint32_t>(inend - at.in);
        const uint32_t limit = rest < room ? rest : room;
        const uint32_t k = Copy::template Ordinary<kUtf8>(at.in, limit, dat + at.i);
        at.in += k;
        at.i += 2 * k;
        if (k == limit) continue;  // the piece or dat ends here; the loop test decides
        const uint8_t c = *at.in;
        if (kUtf8 && c >= 0x80) {
            pc::Utf8Cells u = pc::Utf8CellsAt(at.in, rest - k);
            if (u.length == 0) {
                // The rest of the character is in the next piece, unless the file ends here;
                // a piece that holds nothing before it takes its bytes as they are, so that
                // every block takes a byte at least.
                if (!endline && at.in != buf) break;
                u = pc::Utf8Cells{1, pc::Cp437Cells{1, false, {c, 0, 0}}};
            }
            const uint32_t cells = std::min<uint32_t>(u.cells.count, (size - at.i) / 2);
            for (uint32_t t = 0; t < cells; ++t)
                PutCell(dat + at.i + 2 * t, u.cells.ch[t], AttrOf(u.cells));
            at.i += 2 * cells;
            at.in += u.length;
            continue;
        }
        constexpr uint32_t kCommon = 1u << 0x09 | 1u << 0x0A | 1u << 0x0D;
        if (c < 0x20 && (kCommon >> c & 1u) && at.i != 0 && size - at.i >= sizeof kTabCells) {
            // A tab, line feed or carriage return with room for a tab's cells: without a
            // branch on which, as in the chunks.
            const uint32_t lf = kLineFeedMask[c], tab = kTabMask[c];
            const uint32_t d = at.i - at.linestart;
            const uint32_t cells = (16 - (d & 14)) & tab;  // to the next stop, or none
            std::memcpy(dat + at.i, kTabCells, sizeof kTabCells);
            fofs[at.nl] = static_cast<uint16_t>(at.i);
            at.nl -= lf;
            at.linestart += d & lf;
            at.i += cells;
            ++at.in;
        } else if (c == 0x09) {
            const uint32_t col = (at.i - at.linestart) / 2;
            uint32_t cells = 8 - (col & 7);
            const uint32_t avail = (size - at.i) / 2;  // dat may fill before the tab stop
            if (cells > avail) cells = avail;
            if (size - at.i >= sizeof kTabCells) {
                std::memcpy(dat + at.i, kTabCells, sizeof kTabCells);
            } else {
                for (uint32_t t = 0; t < cells; ++t)
                    PutCell(dat + at.i + 2 * t, t ? ' ' : kTabMarker, t ? TEXT_ATTR : CTRL_ATTR);
            }
            at.i += 2 * cells;
            ++at.in;
        } else if (c == 0x0A) {
            ++at.in;
            lineStart(at.i);
            if (at.i == 0) {  // a blank, so that the new line does not start at offset 0
                PutCell(dat, ' ', TEXT_ATTR);
                at.i = 2;
            }
        } else if (c == 0x0D) {
            if (at.i == 0) {
                PutCell(dat, ' ', TEXT_ATTR);
                at.i = 2;
            }
            ++at.in;
        } else if (c == 0x0C) {
            // The form feed needs its own cell and a line start after it inside dat; without
            // that room it waits for the next block, as a line end would.
            if (size - at.i < 4) break;
            ++at.in;
            lineStart(at.i);
            PutCell(dat + at.i, 0x0C, CTRL_ATTR);
            at.i += 2;
            lineStart(at.i);
        } else if (c == 0x00) {
            const uint32_t z = Copy::Nul(at.in, limit - k, dat + at.i);
            at.in += z;
            at.i += 2 * z;
        } else {
            PutCell(dat + at.i, c, CTRL_ATTR);
            at.i += 2;
            ++at.in;
        }
    }
    // Past the last cell, what this parse may have written.
    uint32_t reach = std::min(size, at.i + kWriteAhead);
    // A line feed after where the parse stopped: the parse did not reach the cut. Else the last
    // line feed lies in what was parsed, which is in the cache now.
    if (cut && !std::memchr(at.in, '\n', static_cast<size_t>(inend - at.in))) {
        const void* lf = memrchr(buf, '\n', static_cast<size_t>(at.in - buf));
        const uint8_t* after = lf ? static_cast<const uint8_t*>(lf) + 1 : inend;
        if (at.in > after) {
            if (std::memchr(after, 0x0C, static_cast<size_t>(at.in - after))) {
                b->dirty = static_cast<uint16_t>(std::max<uint32_t>(reach, b->dirty));
                return false;
            }
            // The line the next block takes: its cells are not kept, but for the blank that a
            // line feed at the very start of dat leaves, which was written before the cut.
            at.i = at.linestart == 0 ? 2 : at.linestart;
            at.in = after;
        }
    }
    uint32_t used = PastLastLineEnd(buf, at.in);
    if (endline && at.in == inend && at.i < size && at.nl < linecap) {
        used = n;  // the end of the piece ends the last line
        lineStart(at.i);
        if (at.i == 0) {  // no cell before it (characters of no width): its blank, as a line feed
            PutCell(dat, ' ', TEXT_ATTR);
            at.i = 2;
        }
    }
    LengthsFromStarts(fofs, zlen, at.nl);
    if (at.nl > 1) {
        --at.nl;  // the start of a line this piece did not complete
    } else {
        zlen[0] = static_cast<uint16_t>(at.i);
        used = static_cast<uint32_t>(at.in - buf);
    }
    // Beyond the last cell, dat holds the fill byte: what this parse may have written there,
    // and what an earlier one left, is filled again.
    const uint32_t filled = std::max(reach, uint32_t{b->dirty});
    if (filled > at.i) std::memset(dat + at.i, TEXT_ATTR, filled - at.i);
    b->dirty = static_cast<uint16_t>(at.i);
    b->nlines = static_cast<uint16_t>(at.nl);
    b->used = static_cast<uint16_t>(used);
    return true;
}

template <bool kUtf8>
__attribute__((flatten)) bool ParseWord(TBlock* b, const uint8_t* buf, uint32_t n, bool endline,
                                        bool cut) {
    return ParseLoop<cellcopy::Word, kUtf8>(b, buf, n, endline, cut);
}
#ifdef VEXO_X86
template <bool kUtf8>
__attribute__((flatten)) bool ParseSse2(TBlock* b, const uint8_t* buf, uint32_t n, bool endline,
                                        bool cut) {
    return ParseLoop<cellcopy::Sse2, kUtf8>(b, buf, n, endline, cut);
}
template <bool kUtf8>
__attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) bool ParseAvx2(TBlock* b,
                                                                        const uint8_t* buf,
                                                                        uint32_t n, bool endline,
                                                                        bool cut) {
    return ParseLoop<cellcopy::Avx2, kUtf8>(b, buf, n, endline, cut);
}
#endif

bool ParseWith(CellScan scan, bool utf8, TBlock* b, const uint8_t* buf, uint32_t n, bool endline,
               bool cut) {
    scan = CellScanFor(scan);
#ifdef VEXO_X86
    if (scan == CellScan::Avx2)
        return utf8 ? ParseAvx2<true>(b, buf, n, endline, cut)
                    : ParseAvx2<false>(b, buf, n, endline, cut);
    if (scan == CellScan::Sse2)
        return utf8 ? ParseSse2<true>(b, buf, n, endline, cut)
                    : ParseSse2<false>(b, buf, n, endline, cut);
#endif
    return utf8 ? ParseWord<true>(b, buf, n, endline, cut)
                : ParseWord<false>(b, buf, n, endline, cut);
}

}  // namespace

void ParseCells(TBlock* b, const uint8_t* buf, uint32_t n, bool endline, CellScan scan, bool utf8,
                bool cut) {
    if (ParseWith(scan, utf8, b, buf, n, endline, cut)) return;
    // A form feed after the last line feed: the bytes up to the line feed, parsed again.
    const auto* lf = static_cast<const uint8_t*>(memrchr(buf, '\n', n));
    ParseWith(scan, utf8, b, buf, static_cast<uint32_t>(lf - buf) + 1, false, false);
}
