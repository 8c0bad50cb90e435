// A fixed ring of the texts accepted in the line editor, with a browse cursor for recall. A
// text entered again moves to the newest place instead of being stored twice.
#include "editor/history.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "pc/pc.h"

namespace {

int16_t NewestSlot(const THistory* h) {
    return static_cast<int16_t>((h->next + h->size - 1) % h->size);
}

}  // namespace

THistory* NewTHistory(THistory* self, int16_t size) {
    THistory* h = self ? self : static_cast<THistory*>(farmalloc(sizeof(THistory)));
    if (h == nullptr) return nullptr;
    if (size < 1) {
        Fatal(FatalScreen::Leave, 1, nullptr, "History(%d): Size too small (min is 1).\n", size);
    }
    h->count = h->cursor = h->next = 0;
    h->browsing = 0;
    h->size = size;
    h->entries = static_cast<char**>(farmalloc(sizeof(char*) * static_cast<size_t>(size)));
    if (h->entries == nullptr) {
        FatalErrno(FatalScreen::Leave, "History-Init", ENOMEM);
    }
    for (int16_t i = 0; i < size; ++i) h->entries[i] = nullptr;
    return h;
}

void destroy(THistory* h, int flags) {
    if (h == nullptr) return;
    if (h->entries != nullptr) {
        for (int16_t i = 0; i < h->size; ++i) farfree(h->entries[i]);
        farfree(h->entries);
    }
    h->entries = nullptr;
    h->count = h->cursor = h->next = 0;
    h->browsing = 0;
    if (flags & 1) farfree(h);
}

int16_t Count(const THistory* h) {
    return h->count;
}

int IsFull(const THistory* h) {
    return h->count >= h->size ? 1 : 0;
}

int16_t Find(const THistory* h, const char* text) {
    if (text == nullptr || *text == 0) return -1;
    for (int16_t i = 0; i < h->size; ++i) {
        if (h->entries[i] != nullptr && std::strcmp(h->entries[i], text) == 0) return i;
    }
    return -1;
}

void Add(THistory* h, const char* text) {
    if (text == nullptr || *text == 0) return;
    int16_t k = Find(h, text);
    if (k < 0) {
        farfree(h->entries[h->next]);
        h->entries[h->next] = nullptr;
        const size_t len = std::strlen(text);
        char* copy = static_cast<char*>(farmalloc(len + 1));
        if (copy == nullptr) return;
        std::memcpy(copy, text, len + 1);
        h->entries[h->next] = copy;
        h->cursor = h->next;
        h->next = static_cast<int16_t>((h->next + 1) % h->size);
        if (h->count < h->size) ++h->count;
        return;
    }
    if (h->count < 2) return;
    // The texts newer than the re-entered one each move one place older.
    char* kept = h->entries[k];
    const int16_t newest = NewestSlot(h);
    while (k != newest) {
        const int16_t after = static_cast<int16_t>((k + 1) % h->size);
        h->entries[k] = h->entries[after];
        k = after;
    }
    h->entries[k] = kept;
}

void ResetBrowse(THistory* h) {
    if (h->next > 0) {
        h->cursor = static_cast<int16_t>(h->next - 1);
    } else {
        h->cursor = IsFull(h) ? static_cast<int16_t>(h->size - 1) : 0;
    }
    h->browsing = 0;
}

const char* Older(THistory* h) {
    if (h->count == 0) return nullptr;
    if (!h->browsing) {
        h->browsing = 1;
        return h->entries[h->cursor];
    }
    const bool full = IsFull(h);
    const bool atoldest = full ? h->cursor == h->next : h->cursor == 0;
    if (!atoldest) {
        if (h->cursor > 0) {
            --h->cursor;
        } else {
            h->cursor = static_cast<int16_t>(h->count - 1);
        }
    }
    return h->entries[h->cursor];
}

const char* Newer(THistory* h) {
    if (h->count == 0 || !h->browsing) return nullptr;
    const bool atnewest = h->cursor == h->next - 1 || (h->next == 0 && h->cursor == h->count - 1);
    if (atnewest) {
        ResetBrowse(h);
        return nullptr;
    }
    if (h->cursor < h->next - 1) {
        ++h->cursor;
    } else if (h->cursor < h->count - 1) {
        ++h->cursor;
    } else {
        h->cursor = 0;
    }
    return h->entries[h->cursor];
}
