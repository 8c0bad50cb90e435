#include "driver/fade_read_ahead.h"

#include <cstdint>

#include "base/program_state.h"
#include "filemem/file_memory.h"
#include "filemem/file_memory_reload.h"
#include "keymap/key_read.h"
#include "pc/pc.h"

bool ReadAheadForWaitingKey() {
    uint16_t key = 0;
    if (!BiosKeyAvailable(&key)) return false;
    const uint16_t cmd = KeyRowOf(key)->cmd;
    if (cmd != CMD_TEXT_END && cmd != CMD_LAST_SCREEN) return false;
    // Input still coming through a pipe has no end to load towards yet.
    TFileMem* fm = state.filemem;
    if (state.file.streamed || fm == nullptr || lastline(fm) >= 1) return false;
    // The step the walk of End of Text and Last Screenful takes (gotoLine), which then starts
    // where this stopped.
    const int32_t before = lastLoadedLine(fm);
    seekLine(fm, before + 1);
    return lastline(fm) < 1 && lastLoadedLine(fm) > before;
}
