// Pipe mode: the viewer shows standard input through a copy that grows beside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cmdline/file_spec.h"

// Starts copying standard input and fills file for it: shown as "stdin", read through the
// copy's handle. 1 on success, 0 with the reason in why (whysize bytes).
uint16_t ReadPipeInput(ResolvedFile* file, char* why, size_t whysize);
