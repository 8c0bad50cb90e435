// The files the program opens for reading through DOS: the machine writes none of them.
#pragma once

namespace pc {

// Forgets them (a new boot). IsProgramInput (machine.h) asks about them.
void ForgetProgramInputs();

}  // namespace pc
