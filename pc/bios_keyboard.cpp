/*
 * Queues keystrokes in a ring inside the BIOS data area and hands them to the program's BIOS and
 * DOS keyboard calls. PushKey adds at the tail, BiosReadKey removes at the head, and equal
 * pointers mean empty. ResetKeyboard has to run first, since the other functions trust the
 * pointers it sets. The calls that find no key poll for input before they wait, and two flags
 * expose that wait to the rest of the machine.
 */
#include "pc/bios_keyboard.h"

#include "pc/display_link.h"
#include "pc/interrupts.h"
#include "pc/key_polling.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/program_step.h"
#include "pc/schedule.h"
#include "pc/speaker.h"
#include "pc/waiting.h"

namespace pc {

namespace {

// The buffer lives where a PC's BIOS keeps it: 16 words at 0040:001E, head and tail pointers
// (offsets in segment 0040) at 0040:001A and 0040:001C. One slot stays free, so it holds 15.
constexpr uint16_t kHead = 0x1A, kTail = 0x1C, kStart = 0x1E, kEnd = 0x3E;
constexpr uint16_t kBdaBufferStart = 0x80, kBdaBufferEnd = 0x82;

bool awaitingkey = false;
bool inkeyread = false;  // in BiosReadKey's wait

// While the program waits for a key with nothing else to do (nested waits keep it so).
struct AwaitingKey {
    // Initialised before the constructor body sets the flag, so an inner wait that ends leaves an
    // outer one still marked.
    bool before = awaitingkey;
    AwaitingKey() { awaitingkey = true; }
    ~AwaitingKey() { awaitingkey = before; }
    AwaitingKey(const AwaitingKey&) = delete;
    AwaitingKey& operator=(const AwaitingKey&) = delete;
};

uint16_t Advance(uint16_t p) {
    // From the last slot, 0x3C, the sum 0x3E reaches kEnd and wraps to 0x1E.
    return p + 2 >= kEnd ? kStart : static_cast<uint16_t>(p + 2);
}

bool Peek(uint16_t* key) {
    uint16_t head = BdaWord(kHead);
    if (head == BdaWord(kTail)) return false;
    if (key) *key = BdaWord(head);
    return true;
}

// Callers must have seen a key through Peek: on an empty ring this would return a stale word and
// push head past tail.
uint16_t Take() {
    uint16_t head = BdaWord(kHead);
    uint16_t key = BdaWord(head);
    SetBdaWord(kHead, Advance(head));
    return key;
}

}  // namespace

void ResetKeyboard() {
    SetBdaWord(kHead, kStart);
    SetBdaWord(kTail, kStart);
    SetBdaWord(kBdaBufferStart, kStart);
    SetBdaWord(kBdaBufferEnd, kEnd);
    biosdata[kBdaShiftFlags] = 0;
    ResetKeyPolling();
}

void PushKey(uint16_t key) {
    NoteActivity();
    uint16_t tail = BdaWord(kTail);
    uint16_t next = Advance(tail);
    // Advancing onto head would make a full ring look empty, so the new key is dropped with a
    // beep.
    if (next == BdaWord(kHead)) {
        BeepBriefly();
        return;
    }
    SetBdaWord(tail, key);
    SetBdaWord(kTail, next);
}

bool KeyBufferHasRoom() {
    return Advance(BdaWord(kTail)) != BdaWord(kHead);
}

bool KeyBufferEmpty() {
    return !Peek(nullptr);
}

bool ProgramAwaitsKey() {
    return awaitingkey;
}

bool ProgramWaitsInKeyRead() {
    return inkeyread;
}

void SetShiftFlags(uint8_t set, uint8_t clear) {
    // A bit in both masks ends up set, because set is applied last.
    biosdata[kBdaShiftFlags] = static_cast<uint8_t>((biosdata[kBdaShiftFlags] & ~clear) | set);
}

void PressPrintScreen() {
    NoteActivity();
    RaisePrintScreen();
}

}  // namespace pc

uint16_t BiosReadKey() {
    pc::ProgramStep();
    if (!pc::Peek(nullptr)) {
        const pc::AwaitingKey awaiting;
        const bool before = pc::inkeyread;
        pc::inkeyread = true;
        while (!pc::Peek(nullptr)) {
            pc::PollDisplayInput(0);
            // The poll may have queued a key; waiting without this look could sleep on it.
            if (pc::Peek(nullptr)) break;
            pc::WaitForSomething();
        }
        pc::inkeyread = before;
    }
    return pc::Take();
}

bool BiosKeyAvailable(uint16_t* key) {
    pc::KeyTestStep();
    // The key is copied out but stays queued for BiosReadKey.
    bool found = pc::Peek(key);
    if (!found) {
        pc::PollInputForKeyTest();
        found = pc::Peek(key);
    }
    if (!found) {
        pc::PassEmptyKeyTest();
        found = pc::Peek(key);
    }
    return found;
}

void ReleaseTimeSlice() {
    pc::ProgramStep(false);
    if (pc::Peek(nullptr)) return;
    const pc::AwaitingKey awaiting;
    pc::PollInputForKeyTest();
    if (pc::Peek(nullptr)) return;
    // Waits once at most and may return without a key.
    pc::WaitForSomething();
}

uint8_t BiosShiftFlags() {
    pc::KeyTestStep();
    return pc::biosdata[pc::kBdaShiftFlags];
}

void DosFlushKeyboard() {
    pc::KeyTestStep();
    pc::DropDisplayTypeAhead();
    pc::SetBdaWord(pc::kHead, pc::BdaWord(pc::kTail));
}
