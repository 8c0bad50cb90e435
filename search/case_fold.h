// What the matcher needs beyond UpperChar to look for a character in either case.
#pragma once

#include <cstdint>

// The other character with the same upper-case form as ch (its lower-case letter for a capital
// that has one), or ch itself when there is none.
uint8_t FoldPartner(uint8_t ch);
