// The display in an SDL window: the scan-out's exact pixels with their border, scaled by whole
// factors (optionally in a VGA monitor's 4:3 shape), the PC speaker as a square wave, and the
// keyboard with the PC's own scan codes.
#include "front/window/window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "front/keys/keyboard.h"
#include "front/script/frame_image.h"
#include "front/script/shots.h"
#include "front/window/sdl_calls.h"
#include "front/window/window_keys.h"
#include "pc/machine.h"

namespace front {
namespace {

constexpr int64_t kCloseGraceNs = 2'000'000'000;  // a closed window ends the program by then
constexpr int64_t kCloseRepeatNs = 500'000'000;   // Esc again (a panel may take the first)
constexpr int64_t kSpeakerHoldNs = 8'000'000;     // gaps shorter than this are not heard
constexpr int kSampleRate = 44100;
constexpr int16_t kVolume = 2500;

struct Window {
    int scale = 1;
    bool aspect43 = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    RgbImage image;
    bool haveframe = false;
    pc::Rgb border{};
    WindowKeyboard keyboard;
    int64_t closeat = 0, lastesc = 0;
    SDL_AudioDeviceID audio = 0;
    std::atomic<unsigned> hz{0}, heldhz{0};
    std::atomic<int64_t> offat{0};
    double phase = 0;  // of the square wave, 0..1; the audio thread's own
};

Window win;

// The picture's size at a scale: whole factors of the bordered frame; in the 4:3 shape every
// line 1.35 times as tall (720 × 540 for the picture itself).
int PictureWidth(int scale) {
    return kImageWidth * scale;
}
int PictureHeight(int scale, bool aspect43) {
    if (!aspect43) return kImageHeight * scale;
    return (kImageHeight * 27 * scale + 10) / 20;
}

void AudioCallback(void*, Uint8* stream, int len) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = len / static_cast<int>(sizeof(int16_t));
    unsigned hz = win.hz.load();
    // The program switches the speaker off and on again between the 5 ms pieces of a beep;
    // such short gaps stay unheard, as on a PC whose speaker cone cannot follow them.
    if (hz == 0 && pc::MonotonicNs() - win.offat.load() < kSpeakerHoldNs) hz = win.heldhz.load();
    if (hz == 0 || hz > 20000) {
        for (int i = 0; i < count; ++i) samples[i] = 0;
        return;
    }
    const double step = static_cast<double>(hz) / kSampleRate;
    for (int i = 0; i < count; ++i) {
        samples[i] = win.phase < 0.5 ? kVolume : static_cast<int16_t>(-kVolume);
        win.phase += step;
        if (win.phase >= 1) win.phase -= std::floor(win.phase);
    }
}

// Whether there is any sound to open. Without a sound card or sound server SDL would try them
// all, and ALSA's library writes its complaints to stderr.
bool SoundMayWork() {
    if (std::getenv("SDL_AUDIODRIVER")) return true;
    if (access("/dev/snd", F_OK) == 0) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
        if (access((std::string(runtime) + socket).c_str(), F_OK) == 0) return true;
    }
    return false;
}

void OpenAudio() {
    if (!SoundMayWork()) return;
    if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound: the program goes on
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = AudioCallback;
    win.audio = Sdl().OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (win.audio != 0) Sdl().PauseAudioDevice(win.audio, 0);
}

// The largest whole factor at which the picture fits into width × height; at least 1.
int FittingScale(int width, int height, bool aspect43) {
    int scale = 1;
    while (scale < 16 && PictureWidth(scale + 1) <= width &&
           PictureHeight(scale + 1, aspect43) <= height) {
        ++scale;
    }
    return scale;
}

void Render() {
    int ow = 0, oh = 0;
    Sdl().GetRendererOutputSize(win.renderer, &ow, &oh);
    const int scale = std::min(win.scale, FittingScale(ow, oh, win.aspect43));
    const int w = PictureWidth(scale), h = PictureHeight(scale, win.aspect43);
    // Around the picture (a window larger than it) the monitor's overscan colour goes on.
    Sdl().SetRenderDrawColor(win.renderer, win.border.r, win.border.g, win.border.b, 255);
    Sdl().RenderClear(win.renderer);
    if (!win.haveframe) return;
    const SDL_Rect dst{(ow - w) / 2, (oh - h) / 2, w, h};
    Sdl().RenderCopy(win.renderer, win.texture, nullptr, &dst);
}

// What the window shows, for the shots.
RgbImage ReadBack() {
    Render();
    RgbImage image;
    Sdl().GetRendererOutputSize(win.renderer, &image.width, &image.height);
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    if (Sdl().RenderReadPixels(win.renderer, nullptr, SDL_PIXELFORMAT_RGB24, image.rgb.data(),
                               image.width * 3) != 0) {
        std::fprintf(stderr, "vexo: window: %s\n", Sdl().GetError());
    }
    return image;
}

void Deliver(const std::vector<HostKey>& keys) {
    for (const HostKey& key : keys) DeliverHostKey(key);
}

// Closing the window ends the program the way Esc does, so that it restores what it changed;
// one that does not end in time is ended.
void CheckClosing() {
    if (win.closeat == 0) return;
    const int64_t now = pc::MonotonicNs();
    if (now - win.closeat >= kCloseGraceNs) std::exit(0);
    if (now - win.lastesc >= kCloseRepeatNs) {
        win.lastesc = now;
        DeliverKey(*KeyPair(scan::kEsc));
    }
}

bool HandleEvent(const SDL_Event& ev, std::vector<HostKey>* actions) {
    switch (ev.type) {
        case SDL_KEYDOWN:
            WindowKeyDown(&win.keyboard, ev.key.keysym.scancode, ev.key.keysym.mod, actions);
            return true;
        case SDL_TEXTINPUT:
            WindowTextInput(&win.keyboard, ev.text.text, actions);
            return true;
        case SDL_MOUSEWHEEL: {
            // Turned towards the user, the text moves up (SDL's y below 0), unless the desktop
            // says the wheel is flipped; with Shift held the wheel scrolls sideways.
            const int flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            const int y = ev.wheel.y * flip, x = ev.wheel.x * flip;
            const bool shift = (Sdl().GetModState() & KMOD_SHIFT) != 0;
            if (y != 0) {
                const WheelTurn turn = shift ? (y > 0 ? WheelTurn::Left : WheelTurn::Right)
                                             : (y > 0 ? WheelTurn::Up : WheelTurn::Down);
                TurnMouseWheel(turn, std::abs(y));
            }
            if (x != 0) TurnMouseWheel(x > 0 ? WheelTurn::Right : WheelTurn::Left, std::abs(x));
            return true;
        }
        case SDL_QUIT:
            if (win.closeat == 0) {
                win.closeat = pc::MonotonicNs();
                win.lastesc = 0;
                CheckClosing();
                return true;
            }
            return false;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Render();
                Sdl().RenderPresent(win.renderer);
            }
            return false;
        default:
            return false;
    }
}

// Xlib ends the program from inside a call when the X server's connection breaks: it prints a
// note and calls exit(), whose handlers then wait on the dead connection in SDL. Its hook for
// that ends the program at once instead, leaving the window alone. libX11 is SDL's, loaded as
// SDL's X11 driver starts.
int OnXConnectionLost(void*) {
    const char* name = std::getenv("DISPLAY");
    const std::string message =
        std::string("window: the connection to the X server ") + (name ? name : "") + " is lost";
    pc::EndForLostDisplay(false, message.c_str());
}

void HookXConnectionLoss() {
    const char* driver = Sdl().GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using IoErrorHandler = int (*)(void*);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    if (set) set(OnXConnectionLost);
    dlclose(x11);  // still loaded: SDL holds it
}

// ---- The display's operations ------------------------------------------------------------

void Start() {
    std::string why;
    if (!LoadSdl(&why)) {
        std::fprintf(stderr, "vexo: window: %s\n", why.c_str());
        std::exit(1);
    }
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");    // the machine handles the signals
    Sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest: whole pixels, nearest lines
    Sdl().SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the machine paces the frames, not the monitor
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vexo: window: %s\n", Sdl().GetError());
        std::exit(1);
    }
    HookXConnectionLoss();
    if (win.scale <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (Sdl().GetDisplayUsableBounds(0, &usable) == 0) {
            // Leave room for the window's frame and title bar.
            win.scale = FittingScale(usable.w, usable.h - 48, win.aspect43);
        } else {
            win.scale = 1;
        }
    }
    const int w = PictureWidth(win.scale), h = PictureHeight(win.scale, win.aspect43);
    win.window = Sdl().CreateWindow("vexo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (win.window) {
        win.renderer = Sdl().CreateRenderer(win.window, -1, SDL_RENDERER_ACCELERATED);
        if (!win.renderer)
            win.renderer = Sdl().CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (win.renderer) {
        win.texture = Sdl().CreateTexture(win.renderer, SDL_PIXELFORMAT_RGB24,
                                          SDL_TEXTUREACCESS_STREAMING, kImageWidth, kImageHeight);
    }
    if (!win.texture) {
        std::fprintf(stderr, "vexo: window: %s\n", Sdl().GetError());
        std::exit(1);
    }
    Sdl().StartTextInput();
    OpenAudio();
    SetShotSource(ReadBack);
    Render();
    Sdl().RenderPresent(win.renderer);
}

void Present(const pc::Frame& frame) {
    if (!win.texture) return;
    ComposeFrameImage(frame, &win.image);
    Sdl().UpdateTexture(win.texture, nullptr, win.image.rgb.data(), kImageWidth * 3);
    win.border = frame.border;
    win.haveframe = true;
    Render();
    Sdl().RenderPresent(win.renderer);
    CheckClosing();
}

bool PollInput(int64_t timeoutns) {
    if (!win.window) {
        if (timeoutns > 0) {
            timespec ts{static_cast<time_t>(timeoutns / 1'000'000'000),
                        static_cast<long>(timeoutns % 1'000'000'000)};
            nanosleep(&ts, nullptr);
        }
        return false;
    }
    const int64_t deadline = pc::MonotonicNs() + std::max<int64_t>(timeoutns, 0);
    for (;;) {
        std::vector<HostKey> actions;
        // The wheel's next step, when the program is ready for it, comes without a wait.
        bool any = FeedMouseWheel();
        SDL_Event ev;
        const int64_t wait = deadline - pc::MonotonicNs();
        const int waitms = static_cast<int>(std::min<int64_t>(wait / 1'000'000, 1000));
        int got = waitms > 0 && !any ? Sdl().WaitEventTimeout(&ev, waitms) : Sdl().PollEvent(&ev);
        while (got) {
            any |= HandleEvent(ev, &actions);
            got = Sdl().PollEvent(&ev);
        }
        WindowEventsDone(&win.keyboard, &actions);
        Deliver(actions);
        any |= FeedMouseWheel();
        CheckClosing();
        any |= !actions.empty();
        const int64_t left = deadline - pc::MonotonicNs();
        if (any || left <= 0) return any;
        if (left < 1'000'000) {
            timespec ts{0, static_cast<long>(left)};
            nanosleep(&ts, nullptr);
            return false;
        }
    }
}

void Speaker(unsigned hz) {
    const unsigned before = win.hz.exchange(hz);
    if (hz == 0 && before != 0) {
        win.heldhz = before;
        win.offat = pc::MonotonicNs();
    }
}

void Stop() {
    WriteExitShots();
    SetShotSource(nullptr);
    if (win.audio) Sdl().CloseAudioDevice(win.audio);
    win.audio = 0;
    if (win.texture) Sdl().DestroyTexture(win.texture);
    if (win.renderer) Sdl().DestroyRenderer(win.renderer);
    if (win.window) Sdl().DestroyWindow(win.window);
    win.texture = nullptr;
    win.renderer = nullptr;
    win.window = nullptr;
    // SDL stays initialised: the process is about to end, and SDL_Quit would unload the graphics
    // and D-Bus libraries with memory they never gave back (leak checkers then cannot even name
    // them). A window opened again later finds SDL ready.
}

}  // namespace

bool WindowCanOpen(std::string* why) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!asked && (!x || !*x) && (!wayland || !*wayland)) {
        if (why) *why = "no desktop is named (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
    if (!LoadSdl(why)) return false;
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = Sdl().GetError();
        return false;
    }
    // Without a desktop it can reach SDL falls back to drivers that show nothing.
    const std::string driver = Sdl().GetCurrentVideoDriver() ? Sdl().GetCurrentVideoDriver() : "";
    Sdl().QuitSubSystem(SDL_INIT_VIDEO);
    if (!asked && (driver == "offscreen" || driver == "dummy")) {
        if (why)
            *why = std::string("the desktop named (DISPLAY=") + (x ? x : "") +
                   ", WAYLAND_DISPLAY=" + (wayland ? wayland : "") + ") cannot be reached";
        return false;
    }
    return true;
}

pc::Display WindowDisplay(const WindowSettings& settings) {
    win.scale = settings.scale;
    win.aspect43 = settings.aspect43;
    return {.name = "window",
            .start = Start,
            .present = Present,
            .pollinput = PollInput,
            .speaker = Speaker,
            .stop = Stop};
}

}  // namespace front
