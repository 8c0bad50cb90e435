// How large a far heap this machine can give: what was asked for, within a share of the
// physical memory and of the room the process's memory limits leave.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint64_t kUnlimitedMemory = UINT64_MAX;

// Bytes, or kUnlimitedMemory where nothing bounds them.
struct MemoryRoom {
    uint64_t physical;  // the machine's physical memory
    uint64_t address;   // what RLIMIT_AS leaves above the address space in use
    uint64_t data;      // what RLIMIT_DATA leaves above the data in use
};

// The heap wanted, at most half of each room: the other half is for everything the program
// allocates beside the heap (the block table, the displays, the pictures) and, of the
// physical memory, for the rest of the machine.
size_t FarHeapWithin(size_t wanted, const MemoryRoom& room);

// The room of this process now.
MemoryRoom CurrentMemoryRoom();

}  // namespace pc
