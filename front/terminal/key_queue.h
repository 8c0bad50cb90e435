// Keys read from the terminal faster than the program takes them (a paste) wait here, in the
// order typed, and go into the BIOS keyboard buffer as it empties: the buffer holds 15 keys, a
// paste many more, and the line editor takes every one of them.
#pragma once

#include <deque>

#include "front/terminal/input.h"

namespace front {

struct KeyQueue {
    std::deque<HostKey> keys;
};

void QueueKey(KeyQueue* queue, const HostKey& key);
// Hands the waiting keys on through deliver, in order, while the BIOS buffer has room for a
// key (Scroll Lock and Print Screen take none). True when any was handed on.
bool FeedKeys(KeyQueue* queue, void (*deliver)(const HostKey&));

}  // namespace front
