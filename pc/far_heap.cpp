#include "pc/far_heap.h"

#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

// Every block carries its size in a header, so that free memory can be counted exactly as a
// heap of fixed capacity would.
namespace {

struct alignas(std::max_align_t) Header {
    size_t size;
};

size_t capacity = pc::kDefaultFarHeap;
size_t inuse = 0;

constexpr size_t kOverhead = sizeof(Header);

Header* HeaderOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

}  // namespace

namespace pc {

void ResetFarHeap(size_t newcapacity) {
    capacity = newcapacity;
    inuse = 0;
}

size_t FarHeapCapacity() {
    return capacity;
}

}  // namespace pc

void* farmalloc(size_t size) {
    if (size > capacity || inuse + size + kOverhead > capacity) return nullptr;
    auto* h = static_cast<Header*>(std::malloc(size + kOverhead));
    if (!h) return nullptr;
    h->size = size;
    inuse += size + kOverhead;
    return h + 1;
}

void* farcalloc(size_t count, size_t size) {
    if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
    void* block = farmalloc(count * size);
    if (block) std::memset(block, 0, count * size);
    return block;
}

void farfree(void* block) {
    if (!block) return;
    Header* h = HeaderOf(block);
    size_t n = h->size + kOverhead;
    inuse = n > inuse ? 0 : inuse - n;
    std::free(h);
}

void* farrealloc(void* block, size_t size) {
    if (!block) return farmalloc(size);
    Header* h = HeaderOf(block);
    size_t old = h->size;
    if (size > old && (size - old > capacity || inuse + (size - old) > capacity)) return nullptr;
    auto* moved = static_cast<Header*>(std::realloc(h, size + kOverhead));
    if (!moved) return nullptr;
    moved->size = size;
    inuse = inuse - old + size;
    return moved + 1;
}

size_t farcoreleft() {
    return inuse >= capacity ? 0 : capacity - inuse;
}
