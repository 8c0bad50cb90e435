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

// The stored cells of the entries of the lead-byte table (pc/cp437.h), and its rules beside
// them, so that a character's cells are one look-up from its first byte and one from its entry.
struct CommonCells {
    uint64_t e[pc::UTF8_LEAD_ENTRIES];
    pc::Utf8LeadRule rule[256];
};

inline const CommonCells& CommonCellsTable() {
    static const CommonCells table = [] {
        const pc::Utf8LeadTable& lead = pc::Utf8LeadTableOf();
        CommonCells t{};
        for (uint32_t k = 0; k < pc::UTF8_LEAD_ENTRIES; ++k)
            if (lead.length[k]) t.e[k] = StoredCells(lead.cells[k], lead.length[k]);
        std::memcpy(t.rule, lead.rule, sizeof t.rule);
        return t;
    }();
    return table;
}

// The stored cells of the UTF-8 character (or the byte that begins none) from the byte lead at
// in, four bytes of which may be read.
inline uint64_t StoredCellsAt(const CommonCells& common, const uint8_t* in, uint32_t lead) {
    uint32_t w;
    std::memcpy(&w, in, sizeof w);
    const pc::Utf8LeadRule& r = common.rule[lead];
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
    while (lim.Room(at)) {
        __builtin_prefetch(at.in + kPrefetch);
        const ChunkMasks m = Copy::Masks(at.in);
        if (KindOf<Copy, kUtf8>(m) != ChunkKind::Other || !lim.Fits(at, m)) break;
        // Two entries at most for each special byte: the table must not fill inside.
        if (at.nl + 2 * Ones(m.special) >= lim.linecap) break;
        if (!SpecialChunk<Copy, false>(b->dat, b->fofs, nullptr, m, at.in, at)) break;
    }
    return at;
}

}  // namespace cellparse
