// Every key the viewer knows, as one table.
#pragma once

#include <cstdint>

enum Command : uint16_t {
    CMD_NONE = 0,
    CMD_LINE_UP = 1,
    CMD_LINE_DOWN = 2,
    CMD_PAGE_UP = 3,
    CMD_PAGE_DOWN = 4,
    CMD_TEXT_BEGIN = 5,
    CMD_TEXT_END = 6,
    CMD_QUIT = 7,
    CMD_HELP = 8,
    CMD_SEARCH = 9,
    CMD_SEARCH_AGAIN = 10,
    CMD_COL_RIGHT = 11,
    CMD_COL_LEFT = 12,
    CMD_LINES_BEGIN = 13,
    CMD_ANIM_FASTER = 14,
    CMD_ANIM_SLOWER = 15,
    CMD_ANIM_TOGGLE = 16,
    CMD_ANIM_REVERSE = 17,
    CMD_RIGHT_FAST = 18,
    CMD_LEFT_FAST = 19,
    CMD_LINES_END = 20,
    // The commands of the keys pagers have, beyond the ones above.
    CMD_SEARCH_BACKWARD = 21,  // the search prompt, its direction set backward
    CMD_SEARCH_REVERSE = 22,   // the last search again, the other way
    CMD_QUIT_NOW = 23,         // leave the viewer without the fade-out
    CMD_LAST_SCREEN = 24,      // the end of the text as the last screenful
    CMD_HALF_DOWN = 25,        // half the text rows towards the end
    CMD_HALF_UP = 26,          // half the text rows towards the start
    CMD_FILE_SWITCH = 27,      // with the key after it: n the next file, p the previous one
    CMD_FOLLOW = 28,           // the end, then the lines added to the file as they come
};

struct KeyEntry {
    uint16_t ext;      // 1: extended key (0, then its scan code); 0: ASCII key
    uint8_t code;      // scan code or ASCII code; 0 only in the sentinel
    char keyname[10];  // code page 437, zero padded
    char desc[21];
    uint16_t cmd;
    uint16_t animated;  // movement of this key always scrolls smoothly
    uint16_t inhelp;    // shown on the F1 help screen
};

extern const KeyEntry KeyTable[];
