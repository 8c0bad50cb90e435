/*
 * Keys leave in the order they came, and a paste is judged once, at its first key, then passed or
 * erased as a unit.
 */
#include "front/terminal/key_queue.h"

#include "pc/machine.h"

namespace front {

bool QueueKey(KeyQueue* queue, const HostKey& key) {
    if (queue->keys.size() >= MOST_QUEUED_KEYS) {
        ++queue->dropped;
        return false;
    }
    queue->keys.push_back(key);
    return true;
}

bool FeedKeys(KeyQueue* queue, void (*deliver)(const HostKey&)) {
    bool any = false;
    while (!queue->keys.empty()) {
        // A copy, because the erase and the pop below destroy the front element while its fields
        // are still needed.
        const HostKey key = queue->keys.front();
        if (key.paste != 0 && key.paste != queue->passing) {
            if (!pc::ProgramWaitsInKeyRead()) {
                std::erase_if(queue->keys, [&](const HostKey& k) { return k.paste == key.paste; });
                continue;
            }
            // Later keys of this paste now skip the check, even if the program has stopped waiting
            // in between.
            queue->passing = key.paste;
        }
        // Breaking keeps the order: a Scroll Lock queued behind a blocked key waits too.
        if (key.kind == HostKey::Kind::Key && !pc::KeyBufferHasRoom()) break;
        queue->keys.pop_front();
        deliver(key);
        any = true;
    }
    return any;
}

void DropQueuedKeys(KeyQueue* queue) {
    std::erase_if(queue->keys, [](const HostKey& key) {
        return key.kind == HostKey::Kind::Key || key.kind == HostKey::Kind::Wheel;
    });
}

}  // namespace front
