// The process: reads the settings, picks the display, and runs the viewer on the virtual PC.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/vexo_main.h"
#include "front/keys/keyboard.h"
#include "front/script/keyscript.h"
#include "front/script/shots.h"
#include "front/select.h"
#include "pc/display.h"
#include "pc/machine.h"

namespace {

std::vector<front::KeyEvent> keyscript;
std::vector<front::Shot> shots;

// The viewer, with the key script and the shots armed on the machine that Run has just booted.
int ScriptedVexo(int argc, char** argv) {
    front::ResetKeyboard();
    front::ScheduleKeyScript(keyscript);
    front::ArmShots(shots);
    return VexoMain(argc, argv);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// For the leak checker of a sanitizer build: D-Bus, which SDL opens for the desktop's services,
// keeps a buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

int main(int argc, char** argv) {
    const pc::Settings machine = pc::SettingsFromEnvironment();
    const front::DisplaySettings settings = front::DisplaySettingsFromEnvironment();
    std::string error;
    auto events = front::ParseKeyScript(settings.keyscript, &error);
    if (!events) {
        std::fprintf(stderr, "vexo: VEXO_KEYS: %s\n", error.c_str());
        return 1;
    }
    keyscript = std::move(*events);
    auto wanted = front::ParseShots(settings.shots, &error);
    if (!wanted) {
        std::fprintf(stderr, "vexo: VEXO_SHOTS: %s\n", error.c_str());
        return 1;
    }
    shots = std::move(*wanted);

    // A run without a screen gets the virtual clock whether chosen or asked for.
    const front::DisplayKind kind = front::ChooseDisplay(settings);
    const pc::Settings booted = front::MachineSettingsFor(machine, kind, settings);
    pc::AttachDisplay(front::DisplayFor(kind, settings, booted));
    return pc::Run(booted, argc, argv, ScriptedVexo);
}
