#include "filemem/parse/cell_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cell_copy.h"
#include "filemem/parse/chunk_paths.h"
#include "filemem/parse/special_chunks.h"
#include "pc/pc.h"

namespace {

using namespace cellparse;

// Chunk after chunk of one kind, until a chunk of another kind or a limit comes. Each kind has
// a loop of its own, compiled apart, so that its values keep to registers.
template <class Copy, ChunkKind kKind, bool kUtf8>
inline Cursor ChunkRun(TBlock* b, Cursor at, ChunkLimits lim) {
    if (kKind == ChunkKind::Prose) return ProseRun<Copy, kUtf8>(b, at, lim);
    if (kKind == ChunkKind::Code) return CodeRun<Copy, kUtf8>(b, at, lim);
    if (kKind == ChunkKind::Utf8) return Utf8Run<Copy>(b, at, lim);
    return OtherRun<Copy, kUtf8>(b, at, lim);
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
        if (c == 0x00) {  // NULs come in runs, stored in bulk
            const uint32_t z = Copy::Nul(at.in, limit - k, dat + at.i);
            at.in += z;
            at.i += 2 * z;
            continue;
        }
        const bool took = size - at.i >= kTabCells.size()
                              ? SpecialStep(dat, fofs, c, at)
                              : SpecialStep<true>(dat, fofs, c, at, size);
        if (!took) break;  // a form feed without room for its line waits for the next block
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
            // The line the next block takes: its cells are not kept.
            at.i = at.linestart;
            at.in = after;
        }
    }
    uint32_t used = PastLastLineEnd(buf, at.in);
    if (endline && at.in == inend && at.i < size && at.nl < linecap) {
        used = n;  // the end of the piece ends the last line
        fofs[at.nl++] = static_cast<uint16_t>(at.i);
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
