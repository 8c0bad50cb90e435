// The vector instructions this processor has, asked once for the whole program: the block parse,
// the line count, the piece sieve and the search's cell scans each choose their loops by it.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXO_X86 1
#endif

// The widths of the scans over bytes and cells: a word at a time (any processor), 16 bytes at a
// time (SSE2, which every x86-64 has) and 32 (AVX2, with the bit instructions of BMI1, BMI2 and
// POPCNT that its loops use). Best is the widest this processor has; the others exist so that
// each can be checked against the plain loops.
enum class CellScan { Best, Avx2, Sse2, Word };

// Asked once, as the program starts, so that a scan of a short line pays a load for it and no
// more. Before that (from another file's start-up) it reads false, the narrower scans.
extern const bool kCpuHasAvx2;

inline bool HasAvx2() {
    return kCpuHasAvx2;
}

inline bool CellScanAvailable(CellScan scan) {
    switch (scan) {
        case CellScan::Best:
        case CellScan::Word:
            return true;
        case CellScan::Sse2:
#ifdef VEXO_X86
            return true;
#else
            return false;
#endif
        case CellScan::Avx2:
            return HasAvx2();
    }
    return false;
}

// The scan that runs when scan is asked for: Best becomes the widest this processor has, and a
// scan it cannot run the widest narrower one.
inline CellScan CellScanFor(CellScan scan) {
    if (scan == CellScan::Best || (scan == CellScan::Avx2 && !HasAvx2()))
        scan = HasAvx2() ? CellScan::Avx2 : CellScan::Sse2;
    return CellScanAvailable(scan) ? scan : CellScan::Word;
}
