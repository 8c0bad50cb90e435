// Keys read from the terminal faster than the program takes them (a paste) wait here, in the
// order typed, and go into the BIOS keyboard buffer as it empties: the buffer holds 15 keys, a
// paste many more, and the line editor takes every one of them. The queue holds a bounded
// number: more than a prompt takes, few enough that a key typed after a paste of megabytes is
// served at once; the rest of such a paste is thrown away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "front/terminal/input.h"

namespace front {

constexpr size_t MOST_QUEUED_KEYS = 256;

struct KeyQueue {
    std::deque<HostKey> keys;
    unsigned passing = 0;  // the paste being handed on, once its first key went
    uint64_t dropped = 0;  // keys thrown away because the queue was full
};

// False when the queue is full and the key is thrown away.
bool QueueKey(KeyQueue* queue, const HostKey& key);
// Hands the waiting keys on through deliver, in order, while the BIOS buffer has room for a
// key (Scroll Lock and Print Screen take none). True when any was handed on. A paste is text
// for a prompt: when its turn comes and the program waits in its key read (a prompt is open)
// it is handed on whole, as the buffer takes it; otherwise it is thrown away whole.
bool FeedKeys(KeyQueue* queue, void (*deliver)(const HostKey&));
// The program threw its waiting keys away: those waiting here go too, and the wheel's notches,
// which become keys. Scroll Lock and Print Screen, which take no place in the buffer, stay.
void DropQueuedKeys(KeyQueue* queue);

}  // namespace front
