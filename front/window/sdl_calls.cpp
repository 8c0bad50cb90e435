#include "front/window/sdl_calls.h"

#include <dlfcn.h>

#ifndef VEXO_SDL2_SONAME
#define VEXO_SDL2_SONAME "libSDL2-2.0.so.0"
#endif

namespace front {

namespace {

SdlCalls calls{};
bool loaded = false;

template <typename Call>
bool Bind(void* library, const char* name, Call* call, std::string* why) {
    *call = reinterpret_cast<Call>(dlsym(library, name));
    if (*call == nullptr && why) *why = std::string(VEXO_SDL2_SONAME " has no ") + name;
    return *call != nullptr;
}

}  // namespace

bool LoadSdl(std::string* why) {
    if (loaded) return true;
    // Kept for the rest of the process, as a linked library would be: SDL's threads and exit
    // handlers may run its code until the end.
    void* library = dlopen(VEXO_SDL2_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        if (why) *why = std::string("cannot load " VEXO_SDL2_SONAME ": ") + (error ? error : "");
        return false;
    }
    SdlCalls c{};
    const bool bound =
        Bind(library, "SDL_CloseAudioDevice", &c.CloseAudioDevice, why) &&
        Bind(library, "SDL_CreateRenderer", &c.CreateRenderer, why) &&
        Bind(library, "SDL_CreateTexture", &c.CreateTexture, why) &&
        Bind(library, "SDL_CreateWindow", &c.CreateWindow, why) &&
        Bind(library, "SDL_DestroyRenderer", &c.DestroyRenderer, why) &&
        Bind(library, "SDL_DestroyTexture", &c.DestroyTexture, why) &&
        Bind(library, "SDL_DestroyWindow", &c.DestroyWindow, why) &&
        Bind(library, "SDL_GetCurrentVideoDriver", &c.GetCurrentVideoDriver, why) &&
        Bind(library, "SDL_GetDisplayUsableBounds", &c.GetDisplayUsableBounds, why) &&
        Bind(library, "SDL_GetError", &c.GetError, why) &&
        Bind(library, "SDL_GetModState", &c.GetModState, why) &&
        Bind(library, "SDL_GetRendererOutputSize", &c.GetRendererOutputSize, why) &&
        Bind(library, "SDL_InitSubSystem", &c.InitSubSystem, why) &&
        Bind(library, "SDL_OpenAudioDevice", &c.OpenAudioDevice, why) &&
        Bind(library, "SDL_PauseAudioDevice", &c.PauseAudioDevice, why) &&
        Bind(library, "SDL_PollEvent", &c.PollEvent, why) &&
        Bind(library, "SDL_QuitSubSystem", &c.QuitSubSystem, why) &&
        Bind(library, "SDL_RenderClear", &c.RenderClear, why) &&
        Bind(library, "SDL_RenderCopy", &c.RenderCopy, why) &&
        Bind(library, "SDL_RenderPresent", &c.RenderPresent, why) &&
        Bind(library, "SDL_RenderReadPixels", &c.RenderReadPixels, why) &&
        Bind(library, "SDL_SetHint", &c.SetHint, why) &&
        Bind(library, "SDL_SetRenderDrawColor", &c.SetRenderDrawColor, why) &&
        Bind(library, "SDL_StartTextInput", &c.StartTextInput, why) &&
        Bind(library, "SDL_UpdateTexture", &c.UpdateTexture, why) &&
        Bind(library, "SDL_WaitEventTimeout", &c.WaitEventTimeout, why);
    if (!bound) {
        dlclose(library);
        return false;
    }
    calls = c;
    loaded = true;
    return true;
}

const SdlCalls& Sdl() {
    return calls;
}

}  // namespace front
