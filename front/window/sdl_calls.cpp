#include "front/window/sdl_calls.h"

#include "pc/host_library.h"

#ifndef VEXO_SDL2_SONAME
#define VEXO_SDL2_SONAME "libSDL2-2.0.so.0"
#endif

namespace front {

namespace {

pc::HostCalls<SdlCalls> sdl{VEXO_SDL2_SONAME, {}, false};

void Bind(pc::HostLibrary* library, SdlCalls* c) {
    pc::BindHostCall(library, "SDL_CloseAudioDevice", &c->CloseAudioDevice);
    pc::BindHostCall(library, "SDL_CreateRenderer", &c->CreateRenderer);
    pc::BindHostCall(library, "SDL_CreateTexture", &c->CreateTexture);
    pc::BindHostCall(library, "SDL_CreateWindow", &c->CreateWindow);
    pc::BindHostCall(library, "SDL_DestroyRenderer", &c->DestroyRenderer);
    pc::BindHostCall(library, "SDL_DestroyTexture", &c->DestroyTexture);
    pc::BindHostCall(library, "SDL_DestroyWindow", &c->DestroyWindow);
    pc::BindHostCall(library, "SDL_GetCurrentVideoDriver", &c->GetCurrentVideoDriver);
    pc::BindHostCall(library, "SDL_GetDisplayUsableBounds", &c->GetDisplayUsableBounds);
    pc::BindHostCall(library, "SDL_GetError", &c->GetError);
    pc::BindHostCall(library, "SDL_GetModState", &c->GetModState);
    pc::BindHostCall(library, "SDL_GetRendererOutputSize", &c->GetRendererOutputSize);
    pc::BindHostCall(library, "SDL_InitSubSystem", &c->InitSubSystem);
    pc::BindHostCall(library, "SDL_OpenAudioDevice", &c->OpenAudioDevice);
    pc::BindHostCall(library, "SDL_PauseAudioDevice", &c->PauseAudioDevice);
    pc::BindHostCall(library, "SDL_PollEvent", &c->PollEvent);
    pc::BindHostCall(library, "SDL_QuitSubSystem", &c->QuitSubSystem);
    pc::BindHostCall(library, "SDL_RenderClear", &c->RenderClear);
    pc::BindHostCall(library, "SDL_RenderCopy", &c->RenderCopy);
    pc::BindHostCall(library, "SDL_RenderPresent", &c->RenderPresent);
    pc::BindHostCall(library, "SDL_RenderReadPixels", &c->RenderReadPixels);
    pc::BindHostCall(library, "SDL_SetHint", &c->SetHint);
    pc::BindHostCall(library, "SDL_SetRenderDrawColor", &c->SetRenderDrawColor);
    pc::BindHostCall(library, "SDL_StartTextInput", &c->StartTextInput);
    pc::BindHostCall(library, "SDL_UpdateTexture", &c->UpdateTexture);
    pc::BindHostCall(library, "SDL_WaitEventTimeout", &c->WaitEventTimeout);
}

}  // namespace

bool LoadSdl(std::string* why) {
    char reason[sizeof pc::HostLibrary::why];
    if (pc::LoadHostCalls(&sdl, Bind, reason, sizeof reason) != nullptr) return true;
    if (why) *why = reason;
    return false;
}

const SdlCalls& Sdl() {
    return sdl.calls;
}

}  // namespace front
