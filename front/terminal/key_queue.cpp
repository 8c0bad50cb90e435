#include "front/terminal/key_queue.h"

#include "pc/machine.h"

namespace front {

void QueueKey(KeyQueue* queue, const TerminalKey& key) {
    queue->keys.push_back(key);
}

bool FeedKeys(KeyQueue* queue, void (*deliver)(const TerminalKey&)) {
    bool any = false;
    while (!queue->keys.empty()) {
        const TerminalKey key = queue->keys.front();
        if (key.kind == TerminalKey::Kind::Key && !pc::KeyBufferHasRoom()) break;
        queue->keys.pop_front();
        deliver(key);
        any = true;
    }
    return any;
}

}  // namespace front
