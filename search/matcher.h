// Finds a pattern in one line of cells.
#pragma once

#include <cstdint>

#include "search/match_plan.h"

constexpr uint8_t SEARCH_CASE = 3, SEARCH_REGULAR = 4, SEARCH_WORDS = 8;

uint8_t* FindInLine(uint8_t* line, uint32_t len, const char* pattern, uint8_t mode,
                    CellScan scan = CellScan::Best);
uint16_t MatchLength(const char* pattern, bool regular);

// The plan of a pattern and mode, and FindInLine with it: the same result.
MatchPlan PlanMatch(const char* pattern, uint8_t mode, CellScan scan = CellScan::Best);
uint8_t* FindPlanned(const MatchPlan& plan, uint8_t* line, uint32_t len);
