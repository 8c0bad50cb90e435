#include "pc/far_heap_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {

// Pages of the address space and of data (with the stack) in use, from /proc/self/statm; 0
// where it cannot be read, so that the whole limit counts as room.
void PagesInUse(uint64_t* address, uint64_t* data) {
    *address = 0;
    *data = 0;
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm) return;
    unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, used = 0;
    if (std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib,
                    &used) == 6) {
        *address = size;
        *data = used;
    }
    std::fclose(statm);
}

uint64_t RoomUnder(int resource, uint64_t inuse) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnlimitedMemory;
    const uint64_t cap = limit.rlim_cur;
    return cap > inuse ? cap - inuse : 0;
}

}  // namespace

size_t FarHeapWithin(size_t wanted, const MemoryRoom& room) {
    uint64_t heap = wanted;
    for (uint64_t r : {room.physical, room.address, room.data})
        if (r != kUnlimitedMemory) heap = std::min(heap, r / 2);
    return static_cast<size_t>(heap);
}

MemoryRoom CurrentMemoryRoom() {
    const long page = sysconf(_SC_PAGESIZE);
    const long pages = sysconf(_SC_PHYS_PAGES);
    uint64_t address = 0, data = 0;
    PagesInUse(&address, &data);
    const uint64_t pagebytes = page > 0 ? static_cast<uint64_t>(page) : 4096;
    MemoryRoom room;
    room.physical = pages > 0 ? static_cast<uint64_t>(pages) * pagebytes : kUnlimitedMemory;
    room.address = RoomUnder(RLIMIT_AS, address * pagebytes);
    room.data = RoomUnder(RLIMIT_DATA, data * pagebytes);
    return room;
}

}  // namespace pc
