// A decoder's shared library, loaded by its soname when a file first needs it rather than with
// the program, and its calls looked up one by one.
#pragma once

#include <cstddef>

// The library, kept for the rest of the process once its calls are bound; nullptr with the
// loader's reason in why.
void* LoadLibraryCalls(const char* soname, char* why, size_t whysize);
// The call named name of library, or nullptr with the reason in why.
void* LibraryCall(void* library, const char* soname, const char* name, char* why, size_t whysize);
// Gives back a library whose calls could not all be bound.
void UnloadLibraryCalls(void* library);

template <typename Call>
bool BindLibraryCall(void* library, const char* soname, const char* name, Call* call, char* why,
                     size_t whysize) {
    *call = reinterpret_cast<Call>(LibraryCall(library, soname, name, why, whysize));
    return *call != nullptr;
}
