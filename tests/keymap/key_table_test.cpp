// The key table and the key read that maps a key from the console to its row.
#include "keymap/key_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "keymap/key_read.h"
#include "pc/machine.h"

namespace {

class ReadKeyTest : public testing::Test {
protected:
    void SetUp() override { pc::Boot(pc::Settings{.virtualclock = true}, ""); }
    KeyEntry Read(uint16_t key) {
        pc::PushKey(key);
        KeyEntry e;
        // Filled with a pattern that is neither zero nor an expected value, so a field that
        // ReadKey leaves unwritten makes the comparison fail.
        std::memset(&e, 0x55, sizeof e);
        EXPECT_EQ(ReadKey(&e), &e);
        return e;
    }
};

// With a low byte of 0 or 0xE0 the scan code decides, otherwise the ASCII code: 0x4700 finds Home
// by its scan code 0x47, 0x2247 finds G by its ASCII code 0x47, and 0x372A and 0x092A both find
// Gray * by 0x2A.
TEST_F(ReadKeyTest, KeysFindTheirRows) {
    struct {
        const char* title;
        uint16_t key;  // scan code << 8 | ASCII
        uint16_t cmd;
        // CMD_NONE alone does not tell an unbound key from a group row: ctrl-a lands on a group
        // row, which has a name, F2 on the sentinel, whose name is empty.
        const char* keyname;
        uint16_t animated;
    } cases[] = {
        {"up arrow", 0x4800, CMD_LINE_UP, "Arrow\x18", 1},
        {"grey up arrow (0xE0)", 0x48E0, CMD_LINE_UP, "Arrow\x18", 1},
        {"page up", 0x4900, CMD_PAGE_UP, "PgUp", 0},
        {"ctrl-page down", 0x7600, CMD_TEXT_END, "Ctrl-PgDn", 0},
        {"ctrl-end, second binding of End of Text", 0x7500, CMD_TEXT_END, "Ctrl-End", 0},
        {"k", 0x256B, CMD_LINE_UP, "k", 1},
        {"j", 0x246A, CMD_LINE_DOWN, "j", 1},
        {"l", 0x266C, CMD_COL_RIGHT, "l", 1},
        {"h", 0x2368, CMD_COL_LEFT, "h", 1},
        {"ctrl-b", 0x3002, CMD_PAGE_UP, "Ctrl-B", 0},
        {"ctrl-f", 0x2106, CMD_PAGE_DOWN, "Ctrl-F", 0},
        // The keys pagers have.
        {"q quits at once", 0x1071, CMD_QUIT_NOW, "q", 0},
        {"Q quits at once", 0x1051, CMD_QUIT_NOW, "Q", 0},
        {"space pages down", 0x3920, CMD_PAGE_DOWN, "Space", 0},
        {"b pages up", 0x3062, CMD_PAGE_UP, "b", 0},
        {"g to the beginning", 0x2267, CMD_TEXT_BEGIN, "g", 0},
        {"< to the beginning", 0x333C, CMD_TEXT_BEGIN, "<", 0},
        {"G to the last screenful", 0x2247, CMD_LAST_SCREEN, "G", 0},
        {"> to the last screenful", 0x343E, CMD_LAST_SCREEN, ">", 0},
        {"n searches again", 0x316E, CMD_SEARCH_AGAIN, "n", 1},
        {"N searches again the other way", 0x314E, CMD_SEARCH_REVERSE, "N", 1},
        {"? searches backward", 0x353F, CMD_SEARCH_BACKWARD, "?", 1},
        {"/ is Gray / (a search outside the auto-scroll)", 0x352F, CMD_ANIM_REVERSE, "Gray /", 0},
        {"d half a page down", 0x2064, CMD_HALF_DOWN, "d", 0},
        {"u half a page up", 0x1675, CMD_HALF_UP, "u", 0},
        {"Enter a row down", 0x1C0D, CMD_LINE_DOWN, "Enter", 1},
        {"e a row down", 0x1265, CMD_LINE_DOWN, "e", 1},
        {"y a row up", 0x1579, CMD_LINE_UP, "y", 1},
        {": takes n or p after it", 0x273A, CMD_FILE_SWITCH, ":n :p", 0},
        {"F follows the file", 0x2146, CMD_FOLLOW, "F", 0},
        // Their ASCII codes are scan codes of other keys: the extended keys keep their rows.
        {"Home is not G", 0x4700, CMD_LINES_BEGIN, "Home", 1},
        {"PgDn is not Q", 0x5100, CMD_PAGE_DOWN, "PgDn", 0},
        {"grey Home (0xE0) is not G", 0x47E0, CMD_LINES_BEGIN, "Home", 1},
        {"grey star from the keypad", 0x372A, CMD_ANIM_TOGGLE, "Gray *", 0},
        {"star from the main keys", 0x092A, CMD_ANIM_TOGGLE, "Gray *", 0},
        {"esc", 0x011B, CMD_QUIT, "Esc", 0},
        {"ctrl-a finds the first group row", 0x1E01, CMD_NONE, "\x1B\x18\x19\x1A", 1},
        {"F2 is not bound", 0x3C00, CMD_NONE, "", 0},
        {"x is not bound", 0x2D78, CMD_NONE, "", 0},
        // ASCII 0x48 is 'H', not the up arrow's scan code.
        {"capital H is not an arrow", 0x2348, CMD_NONE, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const KeyEntry e = Read(c.key);
        EXPECT_EQ(e.cmd, c.cmd);
        // Turned into a std::string so that the characters are compared and not the addresses.
        EXPECT_EQ(std::string(e.keyname), c.keyname);
        EXPECT_EQ(e.animated, c.animated);
    }
}

TEST_F(ReadKeyTest, UnboundKeyGivesTheWholeSentinel) {
    const KeyEntry e = Read(0x3C00);
    KeyEntry zero;
    // Zeroed with memset so that any padding is zero too, since the memcmp below looks at every
    // byte of the struct. After the 0x55 fill in Read, it can match only if ReadKey overwrites the
    // whole entry.
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&e, &zero, sizeof e), 0);
}

TEST(KeyTable, FiftyOneRowsThenTheSentinel) {
    // Counts up to the first code of 0, so no real row may use that code. Adding or removing a row
    // changes the 51 below.
    int rows = 0;
    while (KeyTable[rows].code != 0) ++rows;
    EXPECT_EQ(rows, 51);
    const KeyEntry& end = KeyTable[rows];
    EXPECT_EQ(end.ext, 0);
    EXPECT_EQ(end.cmd, 0);
    EXPECT_STREQ(end.keyname, "");
    // The help screen shows these; the names must end inside their fields.
    for (int i = 0; i < rows; ++i) {
        // strnlen stops at the end of the field and then returns the field's size, so a name
        // without a terminating zero fails the check.
        EXPECT_LT(strnlen(KeyTable[i].keyname, sizeof KeyTable[i].keyname),
                  sizeof KeyTable[i].keyname);
        EXPECT_LE(std::strlen(KeyTable[i].desc), 20u);
    }
}

// The first matching row wins, so a later row for a key bound above would be listed by -keys
// and never used.
TEST(KeyTable, NoKeyIsBoundTwice) {
    // b starts one row after a, so each pair is looked at once and no row is compared with itself.
    for (const KeyEntry* a = KeyTable; a->code != 0; ++a) {
        // Group rows carry a code but no command, so a code they share is no double binding.
        if (a->cmd == CMD_NONE) continue;
        for (const KeyEntry* b = a + 1; b->code != 0; ++b) {
            if (b->cmd == CMD_NONE) continue;
            // The code alone is not enough: Home (scan code 0x47) and G (ASCII 0x47) share one,
            // and ext tells them apart.
            EXPECT_FALSE(a->ext == b->ext && a->code == b->code)
                << a->keyname << " and " << b->keyname << " share code " << int{a->code};
        }
    }
}

}  // namespace
