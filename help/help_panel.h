// The drawing of the F1 help panel into the split-screen area, apart from its sliding.
#pragma once

#include <cstdint>

#include "keymap/key_table.h"

// The little picture at the right edge of the first six key lines.
constexpr int HELP_FIGURE_LINES = 6;
extern const char* const HelpFigure[HELP_FIGURE_LINES];

// Follows the program's name on the panel's last line.
extern const char LegalNotice[];

constexpr uint8_t HELP_SEPARATOR_ATTR = 0x1E;  // yellow on blue
constexpr uint8_t HELP_KEY_ATTR = 0x1B;        // light cyan on blue
constexpr uint8_t HELP_TEXT_ATTR = 0x19;       // light blue on blue
constexpr uint8_t HELP_BLANK_ATTR = 0x11;      // blue on blue

// Draws the separator, the rows of table marked for help in pairs (up to the row with an empty
// key name), the figure and the legal line below the status line of the split-screen area.
// Returns the screen rows the panel needs from the bottom, the status line included.
uint8_t DrawHelpPanel(const KeyEntry* table);
