/*
 * Moves the limit up to which streamed input is copied, and grows the file by the bytes that have
 * arrived; the limit counts from fm->reached, which reachedOffset only raises, or from the bytes
 * copied so far.
 */
#include "filemem/read_on.h"

#include <algorithm>

#include "base/program_state.h"
#include "filemem/block_index.h"
#include "filemem/file_growth.h"
#include "filemem/file_memory_record.h"
#include "pc/pc.h"

namespace {

constexpr unsigned kTickMs = 55;

}  // namespace

int64_t reachedOffset(TFileMem* fm) {
    if (fm->curline >= 1) {
        // Capped because the signed sum could overflow: with a lookahead of 50, line INT32_MAX -
        // 10 gives INT32_MAX.
        const int32_t line =
            fm->curline > INT32_MAX - fm->lookahead ? INT32_MAX : fm->curline + fm->lookahead;
        const int32_t k = blockOfLine(fm, line);
        const int64_t end = k < 0 ? fm->nextofs : BlockStart(fm, static_cast<uint32_t>(k) + 1);
        fm->reached = std::max(fm->reached, end);
    }
    return fm->reached;
}

void allowReadAhead(TFileMem* fm) {
    if (!state.file.streamed) return;
    DosAllowCopy(reachedOffset(fm) + READ_AHEAD);
}

bool readOn(TFileMem* fm, bool toend) {
    if (!state.file.streamed) return false;
    DosCopyStatus st{};
    DosGetCopyStatus(&st);
    // Bytes already copied are taken in without waiting, even when the copy has stopped.
    if (st.bytes > fm->flen) {
        growFile(fm, st.bytes);
        DosAllowCopy(toend ? INT64_MAX : st.bytes + READ_AHEAD);
        return true;
    }
    if (st.phase != COPY_RUNNING) return false;
    DosAllowCopy(toend ? INT64_MAX : st.bytes + READ_AHEAD);
    DosAwaitCopy(st.bytes, kTickMs);
    DosGetCopyStatus(&st);
    const bool grew = growFile(fm, st.bytes);
    // True can also mean that the wait brought nothing but the copy still runs.
    return grew || st.phase == COPY_RUNNING;
}

void stopReadingOn(TFileMem* fm) {
    // After a long walk flen can lie far past the lines reached: with 10 MiB reached and flen at
    // 500 MiB the limit is 500 MiB, not 74.
    if (state.file.streamed) DosAllowCopy(std::max(fm->flen, reachedOffset(fm) + READ_AHEAD));
}
