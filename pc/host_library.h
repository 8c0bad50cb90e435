// A shared library of the host, loaded by its soname when something first needs it rather than
// with the program, and its calls looked up one by one. The viewer loads the decoders of
// compressed files this way and the displays SDL and libpng; it includes nothing of the
// project, so that one loader serves every side.
#pragma once

#include <cstddef>

namespace pc {

// One attempt at loading a library: once anything fails, the reason, and nothing more is
// looked up.
struct HostLibrary {
    const char* soname;
    void* handle;  // nullptr when it could not be loaded
    bool failed;
    char why[512];
};

void OpenHostLibrary(HostLibrary* library, const char* soname);
// The call named name, or nullptr with the library failed.
void* HostLibraryCall(HostLibrary* library, const char* name);
// True when every call was found: the library is then kept for the rest of the process, as a
// linked one would be (a later file may need it again, SDL's threads and exit handlers run its
// code until the end). Otherwise it is given back and the reason copied into why.
bool KeepHostLibrary(HostLibrary* library, char* why, size_t whysize);

template <typename Call>
void BindHostCall(HostLibrary* library, const char* name, Call* call) {
    *call = reinterpret_cast<Call>(HostLibraryCall(library, name));
}

// The calls of one library, bound once.
template <typename Calls>
struct HostCalls {
    const char* soname;
    Calls calls;
    bool loaded;
};

// The calls, loaded and bound by bind(HostLibrary*, Calls*) on the first use; nullptr with the
// reason in why when they cannot be had (a later use tries again).
template <typename Calls, typename Bind>
const Calls* LoadHostCalls(HostCalls<Calls>* host, Bind bind, char* why, size_t whysize) {
    if (host->loaded) return &host->calls;
    HostLibrary library;
    OpenHostLibrary(&library, host->soname);
    Calls calls{};
    bind(&library, &calls);
    if (!KeepHostLibrary(&library, why, whysize)) return nullptr;
    host->calls = calls;
    host->loaded = true;
    return &host->calls;
}

}  // namespace pc
