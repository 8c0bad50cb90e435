// The chunk paths of the block parse: 64 bytes at a time, each chunk taken by what it holds
// (prose, code, other special bytes, UTF-8), with the byte rules of byte_rules.h. Only the parse
// itself (cell_parser.cpp) includes this; it compiles the paths once for each set of copies of
// cell_copy.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filemem/block_record.h"
#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cell_copy.h"

namespace cellparse {

using cellcopy::ChunkMasks;

// The chunk loop takes 64 bytes at a time, and reads up to a chunk past them.
constexpr uint32_t kChunk = 64;
constexpr uint32_t kReadAhead = 2 * kChunk;

// How far ahead of the parse the piece is asked for: a step of the parse waits for the bytes it
// looks at before it knows where the next one begins, so they should be in the cache by then.
constexpr uint32_t kPrefetch = 2048;

// How far past the next cell a step of the parse may write: three runs of 32 cells and a tab's
// cells. The parse ends by filling what it may have written beyond its last cell.
constexpr uint32_t kWriteAhead = 3 * 64 + 16;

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
            std::memcpy(out, kTabCells.data(), kTabCells.size());
            for (uint32_t t = 0; t < 3; ++t)
                std::memcpy(later + 16 * t, kTabCells.data(), kTabCells.size());
            if (k > 4) [[unlikely]]
                for (uint32_t t = 3; t + 1 < k; ++t)
                    std::memcpy(later + 16 * t, kTabCells.data(), kTabCells.size());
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

}  // namespace cellparse
