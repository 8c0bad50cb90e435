#include "driver/viewed_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/program_name.h"
#include "base/program_state.h"
#include "cmdline/input_copy.h"
#include "cmdline/program_options.h"
#include "cmdline/shown_text.h"
#include "driver/input_feed.h"
#include "filemem/file_memory.h"
#include "view/view.h"

namespace {

constexpr uint16_t BLOCK_SIZE = 32766;
constexpr uint8_t VIEW_MARGIN = 3;

int WrapMode() {
    if (state.options.optColWrap) return 1;
    if (state.options.optWordWrap) return 2;
    return 0;
}

TextEncoding EncodingOfOptions() {
    if (state.options.optCp437) return TextEncoding::Cp437;
    if (state.options.optUtf8) return TextEncoding::Utf8;
    return TextEncoding::Detect;
}

// Failures before the screen has changed: the prefix and the system's text for errno. An
// allocation that yields nothing without saying why ran out of memory.
[[noreturn]] void StartupFailure(const char* prefix) {
    FatalErrno(FatalScreen::Leave, prefix, errno != 0 ? errno : ENOMEM);
}

// What was opened so far is closed again; errno is kept for the caller.
bool GiveUp() {
    const int err = errno != 0 ? errno : ENOMEM;
    CloseViewedFile();
    errno = err;
    return false;
}

}  // namespace

bool OpenViewedFile(bool fatal) {
    state.filemem = nullptr;
    state.view = nullptr;
    if (!state.file.streamed) {
        errno = 0;
        state.file.handle = DosOpenReadOnly(state.file.path);
        if (state.file.handle < 0 && errno == EINVAL && fatal) {
            // Something other than a file took the file's place after it was looked at.
            std::fflush(nullptr);
            std::fprintf(stderr, "%s: '%s' does not match a regular file.\n", ProgramName,
                         ShownText(state.file.path).c_str());
            std::exit(1);
        }
        if (state.file.handle < 0) {
            if (fatal) StartupFailure(ProgramName);
            return false;
        }
        // A compressed file, or one that says it is empty, is read through a copy.
        ReadThroughCopy(&state.file);
    }
    AwaitFirstText();
    // Less would do for the file memory, but then some screens would show empty rows.
    const size_t need = farMemoryForAnyScreen(state.screen.rows, BLOCK_SIZE);
    if (farcoreleft() < need) {
        if (fatal)
            FatalBeforeScreen(1, "TFileMem: Out of memory: %zuk of far memory free, %zuk needed.\n",
                              farcoreleft() / 1024, (need + 1023) / 1024);
        errno = ENOMEM;
        return GiveUp();
    }
    errno = 0;
    state.filemem = OpenTFileMem(nullptr, state.file.handle, state.screen.rows, WrapMode(),
                                 BLOCK_SIZE, EncodingOfOptions(), DecodesEscapes(state.options));
    if (state.filemem == nullptr) {
        if (fatal) StartupFailure(ProgramName);
        return GiveUp();
    }
    errno = 0;
    state.view = NewTView(nullptr, static_cast<uint16_t>(VIEW_PAGE * state.screen.pagesize),
                          VIEW_MARGIN, state.filemem);
    if (state.view == nullptr) {
        if (fatal) StartupFailure(ProgramName);
        return GiveUp();
    }
    return true;
}

void CloseViewedFile() {
    if (state.view != nullptr) destroy(state.view, 3);
    state.view = nullptr;
    if (state.filemem != nullptr) destroy(state.filemem, 3);
    state.filemem = nullptr;
    // A copy of the input has no name that could be left behind: closing it is all.
    EndInputCopy(&state.file);
    if (state.file.handle >= 0) close(state.file.handle);
    state.file.handle = -1;
}
