/*
 * Fades change state.pal, the working palette, and send it whole to the DAC after each step.
 * Fade-in heads for the caller's target; fade-out starts from what state.pal holds, so that must
 * already match the screen. A stop request is polled before each step, not during its waits.
 */
#include "display/palette.h"

#include <cstdio>

#include "base/program_state.h"
#include "display/vga.h"
#include "pc/pc.h"

namespace {

constexpr int kPaletteBytes = 768;
constexpr int kLevels = 64;

bool ValidSpeed(int8_t speed) {
    return speed >= -64 && speed <= 64;
}

// Speeds from 2 on move by the speed once a frame; the slow speeds move by 1 and, below -1,
// hold each level for -speed frames.
void EndStep(int8_t speed, bool (*work)() = nullptr) {
    const int waits = speed < -1 ? -speed : 1;
    for (int i = 0; i < waits; ++i) {
        if (work)
            WaitRetraceStartWorking(work);
        else
            WaitRetraceStart();
    }
    // Written after the last wait, so the new colours go out as a retrace begins and not in
    // mid-picture.
    WriteDac();
}

bool Stopped(bool (*stop)()) {
    return stop != nullptr && stop();
}

}  // namespace

// Leaves state.pal as it was, so the next WriteDac replaces this colour with the one held there.
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    state.dacentry[0] = red;
    state.dacentry[1] = green;
    state.dacentry[2] = blue;
    outp(VGA_DAC_WRITE_INDEX, index);
    for (uint8_t component : state.dacentry) outp(VGA_DAC_DATA, component);
}

void WriteDac() {
    outp(VGA_DAC_WRITE_INDEX, 0);
    outsb(VGA_DAC_DATA, state.pal, sizeof state.pal);
}

void ReadDac() {
    outp(VGA_DAC_READ_INDEX, 0);
    for (uint8_t& component : state.pal) component = inp(VGA_DAC_DATA);
}

void FadeIn(const uint8_t* target, int8_t speed) {
    FadeInUnless(target, speed, nullptr);
}

void FadeOut(int8_t speed) {
    FadeOutUnless(speed, nullptr);
}

bool FadeInUnless(const uint8_t* target, int8_t speed, bool (*stop)(), bool (*work)()) {
    if (!ValidSpeed(speed)) {
        std::fprintf(stderr, "FadeIn: Invalid speed (%d).\n", speed);
        return false;
    }
    uint8_t* pal = state.pal;
    if (speed >= 2) {
        // Start every component at its remainder, so that whole steps land it on its target and
        // the palette rises from black together.
        for (int i = 0; i < kPaletteBytes; ++i) pal[i] = target[i] % speed;
        EndStep(speed, work);
        // A target of 63 at speed 5 starts at 3, and 64 / 5 = 12 steps of 5 land on it.
        for (int step = 0; step < kLevels / speed; ++step) {
            if (Stopped(stop)) return true;
            for (int i = 0; i < kPaletteBytes; ++i)
                if (pal[i] < target[i]) pal[i] = static_cast<uint8_t>(pal[i] + speed);
            EndStep(speed, work);
        }
        return false;
    }
    // Nothing is reset here: the climb starts from what state.pal holds, and a component already
    // above its target stays there.
    for (int step = 0; step < kLevels; ++step) {
        if (Stopped(stop)) return true;
        for (int i = 0; i < kPaletteBytes; ++i)
            if (pal[i] < target[i]) ++pal[i];
        EndStep(speed, work);
    }
    return false;
}

bool FadeOutUnless(int8_t speed, bool (*stop)()) {
    if (!ValidSpeed(speed)) {
        std::fprintf(stderr, "FadeOut: Invalid speed.\n");
        return false;
    }
    uint8_t* pal = state.pal;
    if (speed >= 2) {
        // Rounding down to a multiple of speed makes the subtractions end at 0 without wrapping:
        // at speed 5, 63 becomes 60, gone in 12 steps.
        for (int i = 0; i < kPaletteBytes; ++i)
            pal[i] = static_cast<uint8_t>(pal[i] - pal[i] % speed);
        EndStep(speed);
        for (int step = 0; step < kLevels / speed; ++step) {
            if (Stopped(stop)) return true;
            for (int i = 0; i < kPaletteBytes; ++i)
                if (pal[i] > 0) pal[i] = static_cast<uint8_t>(pal[i] - speed);
            EndStep(speed);
        }
        return false;
    }
    // A falling ceiling: the brightest components dim first, dark ones only when it reaches
    // them.
    for (int ceiling = kLevels - 1; ceiling >= 0; --ceiling) {
        if (Stopped(stop)) return true;
        // A component of 10 holds until the ceiling is 9, then loses 1 a step and reaches 0 with
        // the last.
        for (int i = 0; i < kPaletteBytes; ++i)
            if (pal[i] > ceiling) --pal[i];
        EndStep(speed);
    }
    return false;
}
