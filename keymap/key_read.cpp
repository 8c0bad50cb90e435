// The key read of the command loop: one key from the console, mapped to its row of the table.
// Kept apart from the table so that the listings can use the table without the console.
#include "keymap/key_read.h"

#include "display/console.h"
#include "keymap/key_table.h"
#include "pc/pc.h"

namespace {

bool keypadslash = false;

}  // namespace

bool KeypadSlashRead() {
    return keypadslash;
}

namespace {

const KeyEntry* RowOf(bool ext, int code) {
    const KeyEntry* row = KeyTable;
    while (row->code != 0 && !((row->ext != 0) == ext && row->code == code)) ++row;
    return row;
}

}  // namespace

KeyEntry* ReadKey(KeyEntry* entry) {
    uint16_t word = 0;
    const bool peeked = BiosKeyAvailable(&word);
    const int k = getch();
    keypadslash = peeked && k == '/' && (word >> 8) == 0xE0;
    // An extended key arrives as 0 followed by its scan code.
    const bool ext = k == 0;
    const int code = ext ? getch() : k;
    *entry = *RowOf(ext, code);
    return entry;
}

const KeyEntry* KeyRowOf(uint16_t key) {
    // As getch splits it: grey cursor-block keys come with 0xE0 and their scan code.
    const uint8_t ascii = key & 0xFF;
    const uint8_t scan = key >> 8;
    const bool ext = ascii == 0 || (ascii == 0xE0 && scan != 0);
    return RowOf(ext, ext ? scan : ascii);
}
