// Keys from a terminal, decoded by libtermkey and turned into what a PC keyboard would have
// given: BIOS pairs (scan code << 8 | ASCII), the Alt flag, Scroll Lock and Print Screen.
//
// Terminals do not report Scroll Lock or Print Screen, so two keys no part of the viewer uses
// stand in for them: F12 toggles Scroll Lock, F11 presses Print Screen. Ctrl-Z suspends the
// program, as the terminal's own suspend key would (the terminal's signal keys are off so that
// Ctrl-C reaches the line editor as a key).
#pragma once

#include <termkey.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "front/keys/bios_keys.h"
#include "front/keys/host_key.h"

namespace front {

// The PC key for one key as libtermkey reports it; nullopt for keys a PC has no pair for (mouse
// reports, which the decoder reads itself, characters outside code page 437 ...).
std::optional<HostKey> TranslateTermKey(const TermKeyKey& key);

// A libtermkey instance fed with the bytes read from the terminal.
//
// libtermkey 0.22 reads outside its tables, or hands back keys of uninitialised fields, for
// some CSI sequences any program can write to the terminal (ESC [ & E, ESC [ > 1 A, ESC [ ; 2 u
// ...). So a CSI sequence reaches it only once it is complete and of the plain form keys use:
// digits and semicolons, a few parameters, a final byte; every other one is dropped whole. And
// a run of Escs reaches it as two at most: it looks past each Esc of a run in turn for the key
// after it, and when that key ends beyond the middle of its buffer it moves the buffer's
// contents down beneath the run, whose start then lies before the buffer (130 Escs and "O").
// The mouse reports of the wheel (SGR form, ESC [ < button ; column ; row M) are read here and
// never reach it; the older form (ESC [ M and three bytes) it reads itself.
struct KeyDecoder {
    enum class Stage { Plain, Esc, Csi, CsiDropped, MouseReport };
    TermKey* termkey = nullptr;
    bool partial = false;        // the last look found the start of a sequence and waits for more
    Stage stage = Stage::Plain;  // where the bytes seen so far leave off
    std::string held;            // the start of a CSI sequence (or an Esc) not yet complete
    std::string ready;           // bytes passed for libtermkey that its buffer had no room for
    std::string utf8held;        // the start of a UTF-8 character, held until it is whole
    int utf8left = 0;            // continuation bytes still to come of that character
    int rawleft = 0;             // bytes of an old-style mouse report, taken as they are
    bool escpassed = false;      // the last byte passed on is an Esc libtermkey joins to the next
    // A notch of the wheel read from a mouse report, handed out once the keys before it are.
    std::optional<HostKey> wheel;
    // A bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~): its bytes while it comes, then its keys,
    // handed out once the keys before it are; the pastes so far, which number them.
    bool inpaste = false;
    std::string pastetext;
    std::deque<HostKey> pasted;
    unsigned pastes = 0;
};

// term: the terminal type ($TERM) whose terminfo key strings are known besides the usual
// escape sequences. The Esc key is told from the start of a sequence by waitms.
KeyDecoder NewKeyDecoder(const char* term, int waitms = 40);
void FreeKeyDecoder(KeyDecoder* decoder);
// Hands over bytes read from the terminal; returns how many were taken (the rest did not fit,
// or come after a notch of the wheel or a paste, which wait to be taken first).
size_t FeedKeyBytes(KeyDecoder* decoder, const char* bytes, size_t size);

// The next complete key, skipping keys without a PC pair. With force, a lone Esc (or a
// sequence cut short) is taken as it stands instead of waiting for more bytes.
std::optional<HostKey> NextTerminalKey(KeyDecoder* decoder, bool force);
// True when bytes wait that could be the start of a longer sequence (a lone Esc, a CSI
// sequence without its final byte).
bool KeyBytesPending(KeyDecoder* decoder);
// How long to wait for the rest of a sequence before forcing it, in milliseconds.
int KeyWaitMs(KeyDecoder* decoder);

}  // namespace front
