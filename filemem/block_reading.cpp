// Reading one block of the file into a slot: the only place that touches the file.
#include "filemem/block_reading.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "filemem/block_index.h"
#include "filemem/parse/escape_parse.h"
#include "filemem/parse/line_count.h"
#include "filemem/parse/piece_sieve.h"
#include "filemem/text_encoding.h"
#include "pc/pc.h"

namespace {

// Errors while the constructor loads come before the viewer is on the screen; later ones
// must first give the user a readable screen back.
[[noreturn]] void FailErrno(const TFileMem* fm, int err) {
    if (fm->ready) FatalErrnoOnScreen(err);
    FatalErrnoBeforeScreen(err);
}

[[noreturn]] void FailNoMemory(const TFileMem* fm) {
    if (fm->ready) FatalOnScreen("readblock: Out of memory.\n");
    FatalBeforeScreen(1, "readblock: Out of memory.\n");
}

// Bytes of the file read at once while skimming, for the pieces of many blocks.
constexpr uint32_t kAheadBytes = 1u << 20;

// The piece at p from the window of the file read ahead, reading the window anew from p when
// the piece is not all in it: up to want bytes, fewer only at the end of the file. A walk to
// the end of a large file so makes one system call for some sixty blocks.
const uint8_t* PieceAhead(TFileMem* fm, int64_t p, uint32_t want, uint32_t* got) {
    if (p < fm->aheadpos || p + want > fm->aheadpos + fm->aheadlen) {
        if (!fm->ahead) fm->ahead = static_cast<uint8_t*>(std::malloc(kAheadBytes));
        if (!fm->ahead) FailNoMemory(fm);
        fm->aheadpos = p;
        fm->aheadlen = 0;
        while (fm->aheadlen < std::max(want, kAheadBytes / 2)) {
            ++fm->nreads;
            const ssize_t r = pread(fm->fd, fm->ahead + fm->aheadlen, kAheadBytes - fm->aheadlen,
                                    static_cast<off_t>(p + fm->aheadlen));
            if (r < 0) {
                if (errno == EINTR) continue;
                FailErrno(fm, errno);
            }
            if (r == 0) break;
            fm->aheadlen += static_cast<uint32_t>(r);
        }
    }
    *got = static_cast<uint32_t>(std::min<int64_t>(want, fm->aheadpos + fm->aheadlen - p));
    return fm->ahead + (p - fm->aheadpos);
}

// Up to want bytes from offset p into the read buffer; fewer only at the end of the file.
uint32_t ReadPiece(TFileMem* fm, int64_t p, uint32_t want) {
    if (fm->filepos != p) {
        fm->filepos = -1;
        if (lseek(fm->fd, static_cast<off_t>(p), SEEK_SET) < 0) FailErrno(fm, errno);
        fm->filepos = p;
    }
    uint32_t got = 0;
    while (got < want) {
        ++fm->nreads;
        ssize_t r = read(fm->fd, fm->readbuf + got, want - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            fm->filepos = -1;
            FailErrno(fm, errno);
        }
        if (r == 0) break;
        got += static_cast<uint32_t>(r);
    }
    fm->filepos = p + got;
    return got;
}

// The file ends at offset p, before block a: it was shorter than its length said, or has
// shrunk since. Nothing beyond p is read again, and the end becomes known if it was not.
void NoteEnd(TFileMem* fm, uint32_t a, int64_t p) {
    if (p < fm->flen) fm->flen = p;
    if (fm->lastline < 0 && a <= fm->nblocks) fm->lastline = BlockFirst(fm, a) - 1;
}

// The piece of the block in slot s, which was only counted, read again into the read buffer:
// its bytes, 0 when the file has lost it since.
uint32_t ReadCounted(TFileMem* fm, uint32_t s) {
    const int64_t p = fm->binfo[fm->bdat[s]->blockno].offset;
    const auto want = static_cast<uint32_t>(std::min<int64_t>(fm->bsize / 2, fm->flen - p));
    return want > 0 ? ReadPiece(fm, p, want) : 0;
}

// The cells of the block in slot s from its piece, got bytes in the read buffer.
// The first piece beyond plain ASCII tells how the file reads, when that is asked; until then
// the text reads the same either way. A walk that sieved the pieces before it as code page 437
// read them as UTF-8 reads them.
void DecideEncoding(TFileMem* fm, const uint8_t* piece, uint32_t n, bool last) {
    if (fm->encoding != TextEncoding::Detect || !HoldsBeyondAscii(piece, n)) return;
    fm->encoding = DetectEncoding(piece, n, last);
    if (fm->encoding == TextEncoding::Utf8 && fm->sieve.run.n != 0 && !fm->sieve.utf8)
        fm->sieve = MakePieceSieve(fm->sieve.run, true);
}

// For a walk with a sieve: whether the piece cannot hold the sieve's run, and if so its count
// (*counted, where the bytes tell it), with the reading decided first where the piece may need
// it. One pass where the sieve has one: a piece it finds beyond ASCII, or that it cannot pass
// over, has the reading decided afterwards, and is sieved again if that turns out UTF-8.
bool SievedOutAndCounted(TFileMem* fm, const uint8_t* piece, uint32_t n, bool last,
                         LineCount* count, bool* counted) {
    const auto n16 = static_cast<uint16_t>(n);
    SieveTally t{};
    if (!SieveAndCount(fm->sieve, piece, n, &t)) {
        DecideEncoding(fm, piece, n, last);
        if (PieceMayHold(fm->sieve, piece, n)) return false;
        *counted = CountLines(fm->bsize, piece, n16, last, count, CellScan::Best,
                              fm->encoding == TextEncoding::Utf8);
        return true;
    }
    if (t.mayhold || t.high) DecideEncoding(fm, piece, n, last);
    if (t.mayhold || (fm->sieve.utf8 && PieceMayHold(fm->sieve, piece, n))) return false;
    *counted = (t.plain && CountLinesByLineMarks(fm->bsize, piece, n16, last, t.linefeeds,
                                                 t.formfeeds, count)) ||
               CountLines(fm->bsize, piece, n16, last, count, CellScan::Best,
                          fm->encoding == TextEncoding::Utf8);
    return true;
}

void CellsFromPiece(TFileMem* fm, uint32_t s, uint32_t got) {
    TBlock* t = fm->bdat[s];
    fm->owed[s] = 0;
    if (got == 0) {  // the file has lost this block since it was counted: no lines
        t->nlines = 0;
        return;
    }
    const int64_t p = fm->binfo[t->blockno].offset;
    DecideEncoding(fm, fm->readbuf, got, p + got >= fm->flen);
    init(t, t->blockno, fm->readbuf, static_cast<uint16_t>(got), p + got >= fm->flen, fm->wrap,
         fm->encoding, fm->escapes);
}

}  // namespace

void makeCells(TFileMem* fm, uint32_t s) {
    CellsFromPiece(fm, s, ReadCounted(fm, s));
}

bool sievedOut(TFileMem* fm, uint32_t s) {
    if (fm->owed[s] == OWED_SIEVED) return true;
    const uint32_t got = ReadCounted(fm, s);
    // Counted without deciding the reading: the sieve reads the piece as its cells will.
    const int64_t p = fm->binfo[fm->bdat[s]->blockno].offset;
    if (got > 0) DecideEncoding(fm, fm->readbuf, got, p + got >= fm->flen);
    if (got > 0 && (!fm->escapes || !HoldsEscapes(fm->readbuf, got)) &&
        !PieceMayHold(fm->sieve, fm->readbuf, got)) {
        fm->owed[s] = OWED_SIEVED;
        return true;
    }
    CellsFromPiece(fm, s, got);
    return false;
}

int readblock(TFileMem* fm, uint32_t a, uint32_t b, int64_t p) {
    if (p < 0 || b >= fm->nslots || a > fm->nblocks) return RB_INVALID;
    const bool isnew = a == fm->nblocks;
    // Past the known end (or the largest line number) the file has nothing more for us.
    if (isnew && fm->lastline >= 0) return RB_EOF;
    if (p >= fm->flen) {
        NoteEnd(fm, a, p);
        return RB_EOF;
    }
    // Never more than the length the file had: a file that grows is shown as it was.
    uint32_t want = static_cast<uint32_t>(std::min<int64_t>(fm->bsize / 2, fm->flen - p));
    uint32_t got = 0;
    const uint8_t* piece =
        fm->skim ? PieceAhead(fm, p, want, &got) : (got = ReadPiece(fm, p, want), fm->readbuf);
    if (got == 0) {
        NoteEnd(fm, a, p);
        return RB_EOF;
    }
    if (got < want) fm->flen = p + got;  // the file has shrunk: this piece is its last
    if (isnew && !GrowBlockTable(fm)) return RB_NOMEM;
    const bool last = p + got >= fm->flen;
    // A new slot needs room for its block, in the memory the loading may count on and in the
    // heap as it is.
    const bool newslot = fm->bdat[b] == nullptr;
    if (fm->preloading && isnew && newslot) {
        const size_t need = BlockRoom(fm->bsize);
        if (fm->farleft < FAR_RESERVE + need || farcoreleft() < need) return RB_NOMEM;
    }

    TBlock* t = fm->bdat[b];
    const bool hadold = t != nullptr;
    const uint32_t old = hadold ? t->blockno : 0;
    const auto n = static_cast<uint16_t>(got);
    LineCount count{};
    // A walk that looks for a run of cells passes over the blocks that cannot hold it and makes
    // the cells of the others at once; End of Text passes over every block it can count.
    // Escapes take no cells: the sieve and the count read the bytes as cells they are not.
    const bool plain = !fm->escapes || !HoldsEscapes(piece, n);
    // End of Text counts without deciding how the text reads: a count that holds read as UTF-8
    // holds read byte by byte too, and the reading waits for a piece whose cells are made.
    bool skim = fm->skim && fm->wrap == 0 && plain && !fm->sieving &&
                CountLines(fm->bsize, piece, n, last, &count, CellScan::Best,
                           fm->encoding != TextEncoding::Cp437);
    bool sieved = false;
    if (fm->sieving && fm->wrap == 0 && plain) {
        bool counted = false;
        sieved = SievedOutAndCounted(fm, piece, n, last, &count, &counted);
        skim = fm->skim && sieved && counted;
    } else if (!skim) {
        DecideEncoding(fm, piece, n, last);
    }
    if (!skim && piece != fm->readbuf) std::memcpy(fm->readbuf, piece, n);
    if (!t) {
        const size_t before = farcoreleft();
        // While the slots fill, memory that runs out (a limit below what the far heap counts
        // on) ends the filling, not the program.
        const uint16_t parse = skim ? 0 : n;
        t = fm->preloading ? NewTBlockIfRoom(a, fm->bsize, fm->readbuf, parse, last, fm->wrap,
                                             fm->encoding, fm->escapes)
                           : NewTBlock(nullptr, a, fm->bsize, fm->readbuf, parse, last, fm->wrap,
                                       fm->encoding, fm->escapes);
        if (!t && fm->preloading) return RB_NOMEM;
        if (!t) FailNoMemory(fm);
        fm->farleft -= std::min(fm->farleft, before - farcoreleft());
        fm->bdat[b] = t;
    } else if (!skim) {
        init(t, a, fm->readbuf, n, last, fm->wrap, fm->encoding, fm->escapes);
    }
    if (skim) {  // the tables as the parse would leave them, all but the lines' places
        t->blockno = a;
        t->nlines = count.nlines;
        t->used = count.used;
    }
    fm->owed[b] = skim ? (sieved ? OWED_SIEVED : OWED_COUNTED) : 0;
    NoteSlotLoaded(fm, b, hadold, old, a);
    ++fm->nloads;
    const bool complete = last && t->used >= got;  // its lines cover all the rest of the file

    if (!isnew) {
        // Read again from where it was first found. Its record stays as it is; only a file
        // that has shrunk onto this block can make the end known here.
        const BlockInfo& bi = fm->binfo[a];
        if (complete && fm->lastline < 0)
            fm->lastline = bi.first + std::min<int32_t>(t->nlines, bi.lines) - 1;
        return RB_DONE;
    }
    if (p + got >= fm->flen && fm->tailfrom > a) fm->tailfrom = a;
    BlockInfo& bi = fm->binfo[a];
    bi.offset = p;
    bi.first = BlockFirst(fm, a);
    int64_t lines = t->nlines;
    bool end = complete;
    if (bi.first + lines - 1 > fm->linelimit) {  // no line number beyond the limit
        lines = fm->linelimit - bi.first + 1;
        end = true;
    }
    bi.lines = static_cast<uint16_t>(lines);
    ++fm->nblocks;
    fm->nextofs = p + t->used;
    if (end) fm->lastline = bi.first + bi.lines - 1;
    return RB_DONE;
}
