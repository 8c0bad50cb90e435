// Every key the viewer understands. The command loop, the -keys listing and the F1 help screen
// all read this one table, so a binding changed here changes everywhere at once.
#include "keymap/key_table.h"

// Key names hold code page 437 arrow glyphs: 0x18 up, 0x19 down, 0x1A right, 0x1B left.
// Rows with command 0 and code 0x01 only describe key groups for the help screen; the code
// 0x01 keeps them from ending a scan (Ctrl-A finds the first of them and does nothing).
// The rows after Ctrl-F are the keys pagers have (less, more, man), for fingers used to them;
// they come last, so that a key bound above keeps its meaning, and stay off the help screen.
// The slash is Gray / above: outside the auto-scroll, where that does nothing, it opens the
// search forward, as ? opens it backward.
const KeyEntry KeyTable[] = {
    {1, 0x48, "Arrow\x18", "Scroll Up", CMD_LINE_UP, 1, 0},
    {1, 0x50, "Arrow\x19", "Scroll Down", CMD_LINE_DOWN, 1, 0},
    {1, 0x4D, "Arrow->", "Scroll Right", CMD_COL_RIGHT, 1, 0},
    {1, 0x4B, "Arrow<-", "Scroll Left", CMD_COL_LEFT, 1, 0},
    {0, 0x01, "\x1B\x18\x19\x1A", "Move 1 Line/Column", CMD_NONE, 1, 1},
    {0, 0x01, "Ctrl-\x1B\x1A", "Move faster", CMD_NONE, 0, 1},
    {1, 0x74, "Ctrl-->", "Scroll Right Fast", CMD_RIGHT_FAST, 1, 0},
    {1, 0x73, "Ctrl-<-", "Scroll Left Fast", CMD_LEFT_FAST, 1, 0},
    {1, 0x47, "Home", "Beginning of Lines", CMD_LINES_BEGIN, 1, 1},
    {1, 0x4F, "End", "End of Lines", CMD_LINES_END, 1, 1},
    {1, 0x49, "PgUp", "Page Up", CMD_PAGE_UP, 0, 1},
    {1, 0x84, "Ctrl-PgUp", "Beginning of Text", CMD_TEXT_BEGIN, 0, 1},
    {1, 0x51, "PgDn", "Page Down", CMD_PAGE_DOWN, 0, 1},
    {1, 0x76, "Ctrl-PgDn", "End of Text", CMD_TEXT_END, 0, 1},
    {1, 0x75, "Ctrl-End", "End of Text", CMD_TEXT_END, 0, 0},
    {1, 0x77, "Ctrl-Home", "Beginning of Text", CMD_TEXT_BEGIN, 0, 0},
    {1, 0x41, "F7", "Search", CMD_SEARCH, 1, 1},
    {0, 0x13, "Ctrl-S", "Search", CMD_SEARCH, 1, 0},
    {1, 0x3D, "F3", "Search Again", CMD_SEARCH_AGAIN, 1, 1},
    {0, 0x17, "Ctrl-W", "Search Again", CMD_SEARCH_AGAIN, 1, 0},
    {1, 0x3B, "F1", "Commands Overview", CMD_HELP, 1, 0},
    {0, 0x2A, "Gray *", "(De-)Activate Anim", CMD_ANIM_TOGGLE, 0, 1},
    {0, 0x2F, "Gray /", "Switch Anim Dir", CMD_ANIM_REVERSE, 0, 1},
    {0, 0x2B, "Gray +", "Accelerate Anim", CMD_ANIM_FASTER, 0, 1},
    {0, 0x2D, "Gray -", "Decelerate Anim", CMD_ANIM_SLOWER, 0, 1},
    {0, 0x01, "ScrLock", "Scroll Lock", CMD_NONE, 0, 1},
    {0, 0x1B, "Esc", "Exit Viewer", CMD_QUIT, 0, 1},
    {0, 0x6B, "k", "Scroll Up", CMD_LINE_UP, 1, 0},
    {0, 0x6A, "j", "Scroll Down", CMD_LINE_DOWN, 1, 0},
    {0, 0x6C, "l", "Scroll Right", CMD_COL_RIGHT, 1, 0},
    {0, 0x68, "h", "Scroll Left", CMD_COL_LEFT, 1, 0},
    {0, 0x02, "Ctrl-B", "Page Up", CMD_PAGE_UP, 0, 0},
    {0, 0x06, "Ctrl-F", "Page Down", CMD_PAGE_DOWN, 0, 0},
    {0, 0x71, "q", "Quit at Once", CMD_QUIT_NOW, 0, 0},
    {0, 0x51, "Q", "Quit at Once", CMD_QUIT_NOW, 0, 0},
    {0, 0x20, "Space", "Page Down", CMD_PAGE_DOWN, 0, 0},
    {0, 0x62, "b", "Page Up", CMD_PAGE_UP, 0, 0},
    {0, 0x67, "g", "Beginning of Text", CMD_TEXT_BEGIN, 0, 0},
    {0, 0x3C, "<", "Beginning of Text", CMD_TEXT_BEGIN, 0, 0},
    {0, 0x47, "G", "Last Screenful", CMD_LAST_SCREEN, 0, 0},
    {0, 0x3E, ">", "Last Screenful", CMD_LAST_SCREEN, 0, 0},
    {0, 0x6E, "n", "Search Again", CMD_SEARCH_AGAIN, 1, 0},
    {0, 0x3F, "?", "Search Backward", CMD_SEARCH_BACKWARD, 1, 0},
    {0, 0x4E, "N", "Search Other Way", CMD_SEARCH_REVERSE, 1, 0},
    {0, 0x64, "d", "Half Page Down", CMD_HALF_DOWN, 0, 0},
    {0, 0x75, "u", "Half Page Up", CMD_HALF_UP, 0, 0},
    {0, 0x0D, "Enter", "Scroll Down", CMD_LINE_DOWN, 1, 0},
    {0, 0x65, "e", "Scroll Down", CMD_LINE_DOWN, 1, 0},
    {0, 0x79, "y", "Scroll Up", CMD_LINE_UP, 1, 0},
    {0, 0x3A, ":n :p", "Next/Previous File", CMD_FILE_SWITCH, 0, 0},
    {0, 0x46, "F", "Follow the File", CMD_FOLLOW, 0, 0},
    {0, 0, "", "", CMD_NONE, 0, 0},
};
