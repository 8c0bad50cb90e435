#include "filemem/parse/line_count.h"

#include <algorithm>
#include <cstring>

#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cell_copy.h"
#include "filemem/parse/line_feed_marks.h"

namespace {

constexpr uint32_t kChunk = 64;

// The count as it stands: the next byte, the cells so far, the table's entries (the open line's
// start among them), and the bytes covered by complete lines. A tab takes as many cells as it
// can reach: once one has come (tabs), cells is no more than a bound, and the count holds only
// where that stays clear of the end of dat.
struct Tally {
    uint32_t j, cells, entries, used;
    bool tabs;
};

// One byte at a time, as the parse takes them, from where the chunks left off to the end.
void CountTail(uint32_t size, uint32_t linecap, const uint8_t* buf, uint32_t n, bool endline,
               Tally& t) {
    const uint32_t total = n + (endline ? 1 : 0);  // past the piece: the last line's end
    for (; t.j < total && 2 * t.cells < size && t.entries < linecap; ++t.j) {
        const ByteRule r = kByteRules[t.j < n ? buf[t.j] : BYTE_LINE_FEED];
        if (r.kind == ByteClass::FormFeed && size - 2 * t.cells < 4) break;  // no room for it
        if (r.entries) t.used = std::min(t.j + 1, n);
        t.entries += r.entries;
        const bool tab = r.kind == ByteClass::Tab;
        t.tabs |= tab;
        t.cells += tab ? TAB_STOP : r.cells;
    }
}

// Chunks of 64 bytes, for as long as neither the piece, nor the cells, nor the table can end
// inside one; a chunk with special bytes other than line ends and tabs is counted byte by byte.
template <class Copy>
inline void CountChunks(uint32_t size, uint32_t linecap, const uint8_t* buf, uint32_t n, Tally& t) {
    while (t.j + kChunk <= n && 2 * (t.cells + kChunk) < size) {
        const cellcopy::ChunkMasks m = Copy::Masks(buf + t.j);
        const auto lines = static_cast<uint32_t>(__builtin_popcountll(m.linefeeds));
        const auto tabs = static_cast<uint32_t>(__builtin_popcountll(m.tabs));
        if (2 * (t.cells + kChunk + (TAB_STOP - 1) * tabs) >= size) break;
        if (m.special & ~(m.removed | m.tabs)) {  // form feeds, NULs, other control bytes
            const uint32_t end = t.j + kChunk;
            CountTail(size, linecap, buf, end, false, t);
            if (t.j != end) break;
            continue;
        }
        if (t.entries + lines >= linecap) break;  // the table fills inside: byte by byte
        t.entries += lines;
        t.cells +=
            kChunk - static_cast<uint32_t>(__builtin_popcountll(m.removed)) + (TAB_STOP - 1) * tabs;
        t.tabs |= tabs != 0;
        if (m.linefeeds)
            t.used = t.j + kChunk - static_cast<uint32_t>(__builtin_clzll(m.linefeeds));
        t.j += kChunk;
    }
}

#ifdef VEXO_X86
__attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) void ChunksAvx2(uint32_t size,
                                                                         uint32_t linecap,
                                                                         const uint8_t* buf,
                                                                         uint32_t n, Tally& t) {
    CountChunks<cellcopy::Avx2>(size, linecap, buf, n, t);
}
__attribute__((flatten)) void ChunksSse2(uint32_t size, uint32_t linecap, const uint8_t* buf,
                                         uint32_t n, Tally& t) {
    CountChunks<cellcopy::Sse2>(size, linecap, buf, n, t);
}
#endif

// The line feeds, carriage returns, tabs and form feeds of buf[0, n): the other bytes below
// 0x20 take a cell each, as ordinary bytes do, so that these alone tell the lines.
struct LineEnds {
    uint32_t linefeeds, returns, tabs, formfeeds;
};

LineEnds LineEndsByte(const uint8_t* buf, uint32_t p, uint32_t n, LineEnds e) {
    for (; p < n; ++p) {
        const ByteClass kind = kByteRules[buf[p]].kind;
        e.linefeeds += kind == ByteClass::LineFeed;
        e.returns += kind == ByteClass::Return;
        e.tabs += kind == ByteClass::Tab;
        e.formfeeds += kind == ByteClass::FormFeed;
    }
    return e;
}

#ifdef VEXO_X86
// The vector loops count in bytes, summed every 255 steps before they can wrap.
__attribute__((target("avx2"))) LineEnds LineEndsAvx2(const uint8_t* buf, uint32_t n) {
    const __m256i lf = _mm256_set1_epi8(BYTE_LINE_FEED), cr = _mm256_set1_epi8(BYTE_RETURN);
    const __m256i tab = _mm256_set1_epi8(BYTE_TAB), ff = _mm256_set1_epi8(BYTE_FORM_FEED);
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = zero, othersums = zero;
    uint32_t p = 0;
    while (p + 32 <= n) {
        __m256i lfs = zero, crs = zero, tabs = zero, ffs = zero;
        for (int k = 0; k < 255 && p + 32 <= n; ++k, p += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p));
            lfs = _mm256_sub_epi8(lfs, _mm256_cmpeq_epi8(x, lf));
            crs = _mm256_sub_epi8(crs, _mm256_cmpeq_epi8(x, cr));
            tabs = _mm256_sub_epi8(tabs, _mm256_cmpeq_epi8(x, tab));
            ffs = _mm256_sub_epi8(ffs, _mm256_cmpeq_epi8(x, ff));
        }
        // Line feeds and tabs in the low halves of the 64-bit lanes, carriage returns and form
        // feeds in the high ones.
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(lfs, zero));
        sums = _mm256_add_epi64(sums, _mm256_slli_epi64(_mm256_sad_epu8(crs, zero), 32));
        othersums = _mm256_add_epi64(othersums, _mm256_sad_epu8(tabs, zero));
        othersums = _mm256_add_epi64(othersums, _mm256_slli_epi64(_mm256_sad_epu8(ffs, zero), 32));
    }
    alignas(32) uint64_t lanes[4], others[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    _mm256_store_si256(reinterpret_cast<__m256i*>(others), othersums);
    const uint64_t both = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    const uint64_t rest = others[0] + others[1] + others[2] + others[3];
    const LineEnds e{static_cast<uint32_t>(both), static_cast<uint32_t>(both >> 32),
                     static_cast<uint32_t>(rest), static_cast<uint32_t>(rest >> 32)};
    return LineEndsByte(buf, p, n, e);
}

LineEnds LineEndsSse2(const uint8_t* buf, uint32_t n) {
    const __m128i lf = _mm_set1_epi8(BYTE_LINE_FEED), cr = _mm_set1_epi8(BYTE_RETURN);
    const __m128i tab = _mm_set1_epi8(BYTE_TAB), ff = _mm_set1_epi8(BYTE_FORM_FEED);
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero, othersums = zero;
    uint32_t p = 0;
    while (p + 16 <= n) {
        __m128i lfs = zero, crs = zero, tabs = zero, ffs = zero;
        for (int k = 0; k < 255 && p + 16 <= n; ++k, p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p));
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(x, lf));
            crs = _mm_sub_epi8(crs, _mm_cmpeq_epi8(x, cr));
            tabs = _mm_sub_epi8(tabs, _mm_cmpeq_epi8(x, tab));
            ffs = _mm_sub_epi8(ffs, _mm_cmpeq_epi8(x, ff));
        }
        sums = _mm_add_epi64(sums, _mm_sad_epu8(lfs, zero));
        sums = _mm_add_epi64(sums, _mm_slli_epi64(_mm_sad_epu8(crs, zero), 32));
        othersums = _mm_add_epi64(othersums, _mm_sad_epu8(tabs, zero));
        othersums = _mm_add_epi64(othersums, _mm_slli_epi64(_mm_sad_epu8(ffs, zero), 32));
    }
    alignas(16) uint64_t lanes[2], others[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    _mm_store_si128(reinterpret_cast<__m128i*>(others), othersums);
    const uint64_t both = lanes[0] + lanes[1];
    const uint64_t rest = others[0] + others[1];
    const LineEnds e{static_cast<uint32_t>(both), static_cast<uint32_t>(both >> 32),
                     static_cast<uint32_t>(rest), static_cast<uint32_t>(rest >> 32)};
    return LineEndsByte(buf, p, n, e);
}
#endif

// The line feeds and form feeds of buf[0, n) where the piece holds no tab, the one byte that
// takes more cells than the bytes tell; false as soon as one turns up. The text of most files
// has none, and this pass does less than half the work of the one that counts all four kinds.
struct LineMarks {
    uint32_t linefeeds, formfeeds;
};

bool LineMarksByte(const uint8_t* buf, uint32_t p, uint32_t n, LineMarks* marks) {
    for (; p < n; ++p) {
        const ByteClass kind = kByteRules[buf[p]].kind;
        if (kind == ByteClass::Tab) return false;
        marks->linefeeds += kind == ByteClass::LineFeed;
        marks->formfeeds += kind == ByteClass::FormFeed;
    }
    return true;
}

#ifdef VEXO_X86
// The steps go in groups, after each of which a tab ends the pass.
__attribute__((target("avx2"))) bool LineMarksAvx2(const uint8_t* buf, uint32_t n,
                                                   LineMarks* marks) {
    const __m256i table = linefeedmarks::Table();
    __m256i lfs = _mm256_setzero_si256(), ffs = _mm256_setzero_si256();
    uint32_t p = 0;
    while (p + 32 <= n) {
        __m256i group = _mm256_setzero_si256();
        for (int k = 0; k < linefeedmarks::kSteps && p + 32 <= n; ++k, p += 32)
            group = linefeedmarks::Add(
                group, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p)), table);
        if (linefeedmarks::Tabs(group)) return false;
        lfs = linefeedmarks::AddLineFeeds(lfs, group);
        ffs = linefeedmarks::AddFormFeeds(ffs, group);
    }
    *marks = LineMarks{linefeedmarks::Sum(lfs), linefeedmarks::Sum(ffs)};
    return LineMarksByte(buf, p, n, marks);
}

// The same with compares, which SSE2 has no byte lookup for.
bool LineMarksSse2(const uint8_t* buf, uint32_t n, LineMarks* marks) {
    const __m128i lf = _mm_set1_epi8(BYTE_LINE_FEED), tab = _mm_set1_epi8(BYTE_TAB);
    const __m128i ff = _mm_set1_epi8(BYTE_FORM_FEED);
    const __m128i zero = _mm_setzero_si128();
    __m128i lfsums = zero, ffsums = zero;
    uint32_t p = 0;
    while (p + 16 <= n) {
        __m128i lfs = zero, ffs = zero, tabs = zero;
        for (int k = 0; k < 16 && p + 16 <= n; ++k, p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p));
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(x, lf));
            ffs = _mm_sub_epi8(ffs, _mm_cmpeq_epi8(x, ff));
            tabs = _mm_or_si128(tabs, _mm_cmpeq_epi8(x, tab));
        }
        if (_mm_movemask_epi8(tabs) != 0) return false;
        lfsums = _mm_add_epi64(lfsums, _mm_sad_epu8(lfs, zero));
        ffsums = _mm_add_epi64(ffsums, _mm_sad_epu8(ffs, zero));
    }
    alignas(16) uint64_t lanes[2], others[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), lfsums);
    _mm_store_si128(reinterpret_cast<__m128i*>(others), ffsums);
    *marks = LineMarks{static_cast<uint32_t>(lanes[0] + lanes[1]),
                       static_cast<uint32_t>(others[0] + others[1])};
    return LineMarksByte(buf, p, n, marks);
}
#endif

// False for the scan a word at a time, as LineEndsWith, and where a tab turns up.
bool LineMarksWith(CellScan scan, const uint8_t* buf, uint32_t n, LineMarks* marks) {
    *marks = LineMarks{};
    switch (scan) {
#ifdef VEXO_X86
        case CellScan::Avx2:
            return LineMarksAvx2(buf, n, marks);
        case CellScan::Sse2:
            return LineMarksSse2(buf, n, marks);
#endif
        default:
            return false;
    }
}

// False for the scan a word at a time: it has no loop of its own for this.
bool LineEndsWith(CellScan scan, const uint8_t* buf, uint32_t n, LineEnds* e) {
    switch (scan) {
#ifdef VEXO_X86
        case CellScan::Avx2:
            *e = LineEndsAvx2(buf, n);
            return true;
        case CellScan::Sse2:
            *e = LineEndsSse2(buf, n);
            return true;
#endif
        default:
            return false;
    }
}

void CountWith(CellScan scan, uint32_t size, uint32_t linecap, const uint8_t* buf, uint32_t n,
               Tally& t) {
    switch (scan) {
#ifdef VEXO_X86
        case CellScan::Avx2:
            ChunksAvx2(size, linecap, buf, n, t);
            break;
        case CellScan::Sse2:
            ChunksSse2(size, linecap, buf, n, t);
            break;
#endif
        default:
            break;  // the tail counts it all
    }
}

}  // namespace

namespace {

// The piece as FillBlock cuts it: a middle piece ends at its last line feed (if it has one), and
// the last piece's lines end with it, a line feed added where it has none.
struct Cut {
    uint32_t len;
    bool endline;
};

Cut CutOf(const uint8_t* buf, uint32_t n, bool last) {
    if (last) return Cut{n, buf[n - 1] != '\n'};
    const void* lf = memrchr(buf, '\n', n);
    return Cut{lf ? static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - buf) + 1 : n, false};
}

// Without tabs the line feeds and form feeds tell the lines, and the cells are no more than the
// bytes that are not line feeds (a carriage return takes none).
bool CountByLineMarks(uint32_t size, uint32_t linecap, Cut cut, LineMarks marks, LineCount* count) {
    const uint32_t entries = 1 + marks.linefeeds + 2 * marks.formfeeds + (cut.endline ? 1 : 0);
    const uint32_t cells = cut.len - marks.linefeeds + 1;
    if (entries <= 1 || entries + 1 >= linecap || 2 * cells + 4 >= size) return false;
    count->nlines = static_cast<uint16_t>(entries - 1);
    count->used = static_cast<uint16_t>(cut.len);
    return true;
}

}  // namespace

bool CountLinesByLineMarks(uint16_t rawsize, const uint8_t* buf, uint16_t n, bool last,
                           uint32_t linefeeds, uint32_t formfeeds, LineCount* count) {
    if (n == 0) return false;
    const uint32_t size = rawsize & ~1u;
    const Cut cut = CutOf(buf, n, last);
    if (!last && buf[cut.len - 1] != '\n') return false;
    // The form feeds after the last line feed of a middle piece wait for the next block.
    LineMarks marks{linefeeds, formfeeds};
    for (uint32_t k = cut.len; k < n; ++k) marks.formfeeds -= buf[k] == BYTE_FORM_FEED;
    return CountByLineMarks(size, size / 64 - 1, cut, marks, count);
}

bool CountLines(uint16_t rawsize, const uint8_t* buf, uint16_t n, bool last, LineCount* count,
                CellScan scan, bool utf8) {
    if (n == 0) return false;
    const uint32_t size = rawsize & ~1u;
    const uint32_t linecap = size / 64 - 1;  // the parse stops with this many entries
    const Cut cut = CutOf(buf, n, last);
    const uint32_t len = cut.len;
    const bool endline = cut.endline;
    scan = CellScanFor(scan);
    // With neither the table nor the cells near their ends (a cell for every other byte, as many
    // as a UTF-8 character can take, for a tab as many as it can reach, and one to spare),
    // nothing stops the parse early: each line feed ends a line, each form feed ends one and is
    // one, and the other bytes below 0x20 take a cell each, as ordinary ones do. A middle piece
    // must end in a line feed for that: the bytes after the last form feed would begin a line
    // that it does not complete.
    const bool whole = last || buf[len - 1] == '\n';
    LineMarks marks{};
    if (whole && LineMarksWith(scan, buf, len, &marks) &&
        CountByLineMarks(size, linecap, cut, marks, count))
        return true;
    LineEnds ends{};
    if (whole && LineEndsWith(scan, buf, len, &ends)) {
        const uint32_t entries = 1 + ends.linefeeds + 2 * ends.formfeeds + (endline ? 1 : 0);
        const uint32_t cells = len - ends.linefeeds - ends.returns + 1 + (TAB_STOP - 1) * ends.tabs;
        if (entries > 1 && entries + 1 < linecap && 2 * cells + 4 < size) {
            count->nlines = static_cast<uint16_t>(entries - 1);
            count->used = static_cast<uint16_t>(len);
            return true;
        }
    }
    Tally t{0, 0, 1, 0, false};
    CountWith(scan, size, linecap, buf, len, t);
    CountTail(size, linecap, buf, len, endline, t);
    // Read as UTF-8 a character takes as many cells as it has bytes at most, and a tab as many
    // as it can reach: where that bound stays clear of the end of dat, the cells decide
    // nothing, and the lines are where the bytes put them.
    if ((utf8 || t.tabs) && (t.entries == 1 || 2 * t.cells + 4 >= size)) return false;
    if (t.entries > 1) {
        count->nlines = static_cast<uint16_t>(t.entries - 1);
        count->used = static_cast<uint16_t>(t.used);
    } else {  // no line end: the whole of what was taken is one line
        count->nlines = 1;
        count->used = static_cast<uint16_t>(t.j);
    }
    return true;
}
