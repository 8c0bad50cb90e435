#include "driver/waiting_keys.h"

#include "display/console.h"

void DropWaitingKeys() {
    // An extended key arrives as two reads; kbhit stays true until both are taken.
    while (kbhit()) getch();
}
