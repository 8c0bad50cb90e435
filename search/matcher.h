// Finds a pattern in one line of cells.
#pragma once

#include <cstdint>

constexpr uint8_t SEARCH_CASE = 3, SEARCH_REGULAR = 4, SEARCH_WORDS = 8;

uint8_t* FindInLine(uint8_t* line, uint32_t len, const char* pattern, uint8_t mode);
uint16_t MatchLength(const char* pattern, bool regular);
uint8_t UpperChar(uint8_t ch);
