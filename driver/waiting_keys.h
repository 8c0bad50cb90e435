// Keys that piled up while the viewer was busy.
#pragma once

// Reads and throws away every key that is waiting, so that a held key never queues commands
// behind a slow smooth scroll.
void DropWaitingKeys();
