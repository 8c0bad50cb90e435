/*
 * Writes queued bytes until the descriptor would block, counting in sent what went so that the
 * next call resumes there; bytes stays whole until all of it is out or a write fails.
 */
#include "front/terminal/output_queue.h"

#include <unistd.h>

#include <cerrno>

#include "front/terminal/signals.h"

namespace front {

bool FlushOutput(int fd, OutputQueue* queue) {
    BeginTerminalWrite();
    while (queue->sent < queue->bytes.size()) {
        const ssize_t n =
            write(fd, queue->bytes.data() + queue->sent, queue->bytes.size() - queue->sent);
        if (n > 0) {
            queue->sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // The emptied queue makes done true below, so a failed write also returns true.
            DropOutput(queue);  // the terminal is gone; the hang-up signal ends the program
            break;
        }
    }
    const bool done = queue->sent >= queue->bytes.size();
    if (done) DropOutput(queue);
    EndTerminalWrite();
    return done;
}

void DropOutput(OutputQueue* queue) {
    queue->bytes.clear();
    queue->sent = 0;
}

}  // namespace front
