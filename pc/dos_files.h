// The files the program opens for reading through DOS: the machine writes none of them.
#pragma once

#include <sys/stat.h>

namespace pc {

// True when st (from fstat or stat) is a file the program has opened for reading in this run.
bool IsProgramInput(const struct stat& st);
void ForgetProgramInputs();

}  // namespace pc
