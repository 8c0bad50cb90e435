// The terminal log (VEXO_TERMINAL_LOG): what the terminal answered, how the screen is shown, and
// while pictures go out, once a second how many were sent and how many frames passed over. For
// finding out why a terminal shows cells, and how fast it takes pictures.
#pragma once

#include <cstdint>
#include <string>

#include "front/terminal/pacing.h"

namespace front {

struct TerminalLog {
    int fd = -1;
    std::string path;
    int64_t secondstart = 0;
    uint64_t sentbefore = 0, passedbefore = 0;
};

// Opens the file for appending; an empty path logs nothing. A file that cannot be opened now (a
// named pipe nobody reads included) is reported on stderr and not logged to, and so is a file
// the program reads (the viewed file, under any name).
void OpenTerminalLog(TerminalLog* log, const std::string& path);
// Writes one line, led by the milliseconds since the program started.
void LogLine(TerminalLog* log, const std::string& line);
// At a picture sent: a line when a second has passed since the last one.
void LogPacing(TerminalLog* log, const PicturePacing& pacing, int64_t now);
void CloseTerminalLog(TerminalLog* log);

}  // namespace front
