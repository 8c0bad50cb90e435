// Chunks with special bytes beyond a tab and a line end, and chunks read as UTF-8 with
// characters beyond ASCII: special byte by special byte, each taken by the one step of
// byte_rules.h, and a character beyond ASCII at a time. Only the parse (cell_parser.cpp)
// includes this.
#pragma once

#include <cstring>

#include "filemem/parse/chunk_paths.h"
#include "pc/pc.h"

namespace cellparse {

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

inline const CommonCells& CommonCellsTable() {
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

// A chunk special byte by special byte, and read as UTF-8 (kUtf8) also a character beyond ASCII
// at a time, each its cells, from where its first byte is (a byte of 0x80 to 0xBF that follows
// none is no character and stays in the run as itself). The parse of the chunk begins at at.in,
// which a character of the chunk before may have reached past its start; a character may reach
// into the next chunk in turn. common: the cells of UTF-8 characters, read as UTF-8. False
// before a NUL, whose runs the general loop stores in bulk.
template <class Copy, bool kUtf8>
inline bool SpecialChunk(uint8_t* dat, uint16_t* fofs, const CommonCells* common,
                         const ChunkMasks& m, const uint8_t* chunk, Cursor& at) {
    uint64_t mask = kUtf8 ? m.special | Copy::Leads(chunk) : m.special;
    Cursor c = at;
    while (mask) {
        const uint8_t* next = chunk + Copy::Tz(mask);
        mask &= mask - 1;
        if (kUtf8 && next < c.in) continue;  // a byte of the character before
        Copy::Expand32(c.in, dat + c.i);
        if (next - c.in > 32) Copy::Expand32(c.in + 32, dat + c.i + 64);
        c.i += static_cast<uint32_t>(2 * (next - c.in));
        c.in = next;
        const uint32_t ch = *next;
        if (kUtf8 && ch >= 0x80) {
            // Within the chunk loop's limits the piece holds the whole character, and dat its
            // three cells at most: they are stored at once, with a cell past them.
            const uint64_t cells = StoredCellsAt(*common, next, ch);
            std::memcpy(dat + c.i, &cells, sizeof cells);
            c.i += static_cast<uint32_t>(cells >> 48 & 0xFF);
            c.in += cells >> 56;
        } else if (!SpecialStep(dat, fofs, ch, c)) {
            at = c;
            return false;
        }
    }
    const uint8_t* const end = chunk + kChunk;
    if (c.in < end) {
        const auto rest = static_cast<uint32_t>(end - c.in);
        Copy::Expand32(c.in, dat + c.i);
        if (rest > 32) Copy::Expand32(c.in + 32, dat + c.i + 64);
        c.i += 2 * rest;
        c.in = end;
    }
    at = c;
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
        if (!SpecialChunk<Copy, true>(dat, fofs, &common, m, chunk, at)) break;
        chunk += kChunk;
    }
    return at;
}

// Any other chunks (form feeds, NULs, other control bytes), one after another.
template <class Copy, bool kUtf8>
inline Cursor OtherRun(TBlock* b, Cursor at, ChunkLimits lim) {
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    while (lim.Room(at)) {
        __builtin_prefetch(at.in + kPrefetch);
        const ChunkMasks m = Copy::Masks(at.in);
        if (KindOf<Copy, kUtf8>(m) != ChunkKind::Other || !lim.Fits(at, m)) break;
        // Two entries at most for each special byte: the table must not fill inside.
        if (at.nl + 2 * Ones(m.special) >= lim.linecap) break;
        if (!SpecialChunk<Copy, false>(dat, fofs, nullptr, m, at.in, at)) break;
    }
    return at;
}

}  // namespace cellparse
