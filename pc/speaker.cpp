#include "pc/speaker.h"

#include "pc/clock.h"
#include "pc/display_link.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program_step.h"

namespace pc {

namespace {

constexpr unsigned kBeepHz = 800;
constexpr uint64_t kBeepMs = 100;

bool on = false;
unsigned hz = 0;
uint64_t beepend = 0;
unsigned heard = 0;  // what the display was last told

void Apply() {
    unsigned want = beepend ? kBeepHz : on ? hz : 0;
    if (want == heard) return;
    heard = want;
    DisplaySpeaker(want);
}

}  // namespace

void ResetSpeaker() {
    on = false;
    hz = 0;
    beepend = 0;
    Apply();
}

void SpeakerStep(uint64_t now) {
    if (beepend && now >= beepend) {
        beepend = 0;
        Apply();
    }
}

void BeepBriefly() {
    beepend = MachineDots() + MsToDots(kBeepMs);
    Apply();
}

uint64_t BeepEndDots() {
    return beepend;
}

bool SpeakerOn() {
    return on || beepend != 0;
}

unsigned SpeakerHz() {
    return beepend ? kBeepHz : on ? hz : 0;
}

}  // namespace pc

void sound(unsigned hz) {
    pc::ProgramStep();
    pc::on = hz != 0;
    pc::hz = hz;
    pc::Apply();
}

void nosound() {
    pc::ProgramStep();
    pc::on = false;
    pc::Apply();
}
