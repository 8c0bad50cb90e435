// The far heap's bookkeeping, for the machine's own use.
#pragma once

#include <cstddef>

namespace pc {

constexpr size_t kDefaultFarHeap = 64u << 20;

// Empties the heap's accounting and sets its capacity. Blocks still allocated stay valid and
// keep counting against the new capacity when freed.
void ResetFarHeap(size_t capacity);
size_t FarHeapCapacity();

}  // namespace pc
