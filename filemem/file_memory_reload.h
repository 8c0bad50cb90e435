// The line wanted, loaded when it is not in memory: half of the slots are refilled with the
// blocks around it.
#pragma once

#include <cstdint>

#include "filemem/file_memory.h"

LineRef fetchLine(TFileMem* fm, int32_t line);
