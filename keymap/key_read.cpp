// The key read of the command loop: one key from the console, mapped to its row of the table.
// Kept apart from the table so that the listings can use the table without the console.
#include "keymap/key_read.h"

#include "display/console.h"
#include "keymap/key_table.h"

KeyEntry* ReadKey(KeyEntry* entry) {
    const int k = getch();
    // An extended key arrives as 0 followed by its scan code.
    const bool ext = k == 0;
    const int code = ext ? getch() : k;
    const KeyEntry* row = KeyTable;
    while (row->code != 0 && !((row->ext != 0) == ext && row->code == code)) ++row;
    *entry = *row;
    return entry;
}
