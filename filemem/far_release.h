// Freeing what a record holds so that the record no longer points at it: a record destroyed
// twice, or destroyed after a failed start, frees nothing twice.
#pragma once

#include <cstdlib>

#include "pc/pc.h"

template <class T>
inline void ReleaseFar(T*& p) {
    farfree(p);
    p = nullptr;
}

template <class T>
inline void Release(T*& p) {
    std::free(p);
    p = nullptr;
}
