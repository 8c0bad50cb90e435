// SDL2, loaded by its soname when a window is wanted rather than with the program: a run on
// the terminal or headless never loads it, its sound and desktop libraries.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace front {

// The calls the window makes, with SDL's own signatures, named without the SDL_ prefix.
struct SdlCalls {
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetModState) GetModState;
    decltype(&SDL_GetRendererOutputSize) GetRendererOutputSize;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_RenderReadPixels) RenderReadPixels;
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_SetRenderDrawColor) SetRenderDrawColor;
    decltype(&SDL_StartTextInput) StartTextInput;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
};

// Loads the library on the first call; false with the loader's reason in why when it cannot
// be had. Sdl() is valid once it has returned true.
bool LoadSdl(std::string* why);
const SdlCalls& Sdl();

}  // namespace front
