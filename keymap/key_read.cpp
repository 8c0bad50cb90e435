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

KeyEntry* ReadKey(KeyEntry* entry) {
    uint16_t word = 0;
    const bool peeked = BiosKeyAvailable(&word);
    const int k = getch();
    keypadslash = peeked && k == '/' && (word >> 8) == 0xE0;
    // An extended key arrives as 0 followed by its scan code.
    const bool ext = k == 0;
    const int code = ext ? getch() : k;
    const KeyEntry* row = KeyTable;
    while (row->code != 0 && !((row->ext != 0) == ext && row->code == code)) ++row;
    *entry = *row;
    return entry;
}
