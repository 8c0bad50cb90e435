// The modal single-line editor: a fixed-width field at the cursor with insert and overwrite,
// word-wise movement, recall from the history and Alt+letter keys handed to the caller.
#include "editor/line_editor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/beep_flash.h"
#include "display/console.h"
#include "pc/pc.h"

namespace {

// Letters, the German umlauts and sharp s, digits, and the other accented letters of code page
// 437 that have a capital (or are capitals) in French and Spanish text.
constexpr char WordChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "\x8E\x99\x9A\x84\x94\x81\xE1"
    "0123456789"
    "\xA0\x85\x83\x90\x82\x8A\x88\xA1\x8D\x8C\xA2\x95\x93\xA3\x97\x96\x80\x87\xA5\xA4";

// Scan codes of the letter keys A to Z (US layout).
constexpr uint8_t LetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

enum Scan : uint8_t {
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_LEFT = 75,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_INS = 82,
    SCAN_DEL = 83,
    SCAN_CTRL_LEFT = 115,
    SCAN_CTRL_RIGHT = 116,
};

bool IsWordChar(char ch) {
    return ch != 0 && std::strchr(WordChars, ch) != nullptr;
}

struct Field {
    uint8_t width;
    const char* allowed;
    THistory* history;
    const char* extrakeys;
    ExtraKeyHandler handler;
    uint16_t beep;
    char* buf;
    int startx, starty;
    uint8_t pos, len;
    bool overwrite;
    uint16_t savedshape;
    bool done;
};

void Refuse(const Field& f) {
    Beep(f.beep);
}

void EndBrowse(Field& f) {
    if (f.history) ResetBrowse(f.history);
}

void CursorTo(const Field& f, int pos) {
    gotoxy(f.startx + pos, f.starty);
}

void RestoreCursorShape(Field& f) {
    f.overwrite = false;
    BiosSetCursorShape(static_cast<uint8_t>(f.savedshape >> 8),
                       static_cast<uint8_t>(f.savedshape & 0xFF));
}

void PrintSpaces(int n) {
    for (int i = 0; i < n; ++i) cprintf(" ");
}

void ClearField(Field& f, int shown) {
    std::memset(f.buf, 0, f.width + 1u);
    CursorTo(f, 0);
    PrintSpaces(shown);
    CursorTo(f, 0);
    f.pos = f.len = 0;
}

void TypeChar(Field& f, uint8_t ch) {
    if (ch < 0x20 || f.pos >= f.width || std::strchr(f.allowed, ch) == nullptr ||
        (!f.overwrite && f.len >= f.width)) {
        Refuse(f);
        return;
    }
    if (f.overwrite) {
        f.buf[f.pos] = static_cast<char>(ch);
        cprintf("%c", ch);
        if (f.pos == f.len) ++f.len;
        ++f.pos;
        return;
    }
    std::memmove(f.buf + f.pos + 1, f.buf + f.pos, f.len - f.pos + 1u);
    f.buf[f.pos] = static_cast<char>(ch);
    cprintf("%s", f.buf + f.pos);
    ++f.len;
    ++f.pos;
    CursorTo(f, f.pos);
}

void DeleteLeft(Field& f) {
    if (f.pos == 0) {
        Refuse(f);
        return;
    }
    --f.pos;
    --f.len;
    CursorTo(f, f.pos);
    if (f.pos == f.len) {
        cprintf(" ");
        CursorTo(f, f.pos);
        f.buf[f.pos] = 0;
        return;
    }
    cprintf("%s ", f.buf + f.pos + 1);
    CursorTo(f, f.pos);
    std::memmove(f.buf + f.pos, f.buf + f.pos + 1, f.len - f.pos);
    f.buf[f.len] = 0;
}

void DeleteHere(Field& f) {
    if (f.pos >= f.len) return;
    --f.len;
    std::memmove(f.buf + f.pos, f.buf + f.pos + 1, f.len - f.pos);
    f.buf[f.len] = 0;
    cprintf("%s ", f.buf + f.pos);
    CursorTo(f, f.pos);
}

void WordLeft(Field& f) {
    if (f.pos == 0) {
        Refuse(f);
        return;
    }
    int k = f.pos - 1;
    while (k > 0 && !(!IsWordChar(f.buf[k - 1]) && IsWordChar(f.buf[k]))) --k;
    f.pos = static_cast<uint8_t>(k);
    CursorTo(f, f.pos);
}

void WordRight(Field& f) {
    if (f.pos == f.len) {
        Refuse(f);
        return;
    }
    int k = f.pos + 1;
    while (k < f.len && !(IsWordChar(f.buf[k]) && !IsWordChar(f.buf[k - 1]))) ++k;
    f.pos = static_cast<uint8_t>(k);
    CursorTo(f, f.pos);
}

void Recall(Field& f, bool older) {
    if (f.history == nullptr) {
        Refuse(f);
        return;
    }
    // The history's own copy is cut too, so that it fits the next time as well.
    char* text = const_cast<char*>(older ? Older(f.history) : Newer(f.history));
    if (text == nullptr) {
        if (!older) ClearField(f, static_cast<int>(std::strlen(f.buf)));
        return;
    }
    if (std::strlen(text) > f.width) text[f.width] = 0;
    const int shown = f.len;
    std::memset(f.buf, 0, f.width + 1u);
    std::strcpy(f.buf, text);
    const int n = static_cast<int>(std::strlen(f.buf));
    CursorTo(f, 0);
    cprintf("%s", f.buf);
    if (n < shown) PrintSpaces(shown - n);
    f.len = f.pos = static_cast<uint8_t>(n);
    CursorTo(f, f.pos);
}

void AltLetter(Field& f, uint8_t scan) {
    if (BiosShiftFlags() & KF_ALT) {
        for (int k = 0; k < 26; ++k) {
            const char letter = static_cast<char>('a' + k);
            if (LetterScanCodes[k] == scan && f.extrakeys != nullptr && f.handler != nullptr &&
                std::strchr(f.extrakeys, letter) != nullptr) {
                f.handler(letter);
                return;
            }
        }
    }
    Refuse(f);
    EndBrowse(f);
}

void ExtendedKey(Field& f, uint8_t scan) {
    switch (scan) {
        case SCAN_HOME:
            f.pos = 0;
            CursorTo(f, 0);
            break;
        case SCAN_UP:
            Recall(f, true);
            break;
        case SCAN_LEFT:
            if (f.pos == 0) {
                Refuse(f);
            } else {
                CursorTo(f, --f.pos);
            }
            break;
        case SCAN_RIGHT:
            if (f.pos == f.len) {
                Refuse(f);
            } else {
                CursorTo(f, ++f.pos);
            }
            break;
        case SCAN_END:
            f.pos = f.len;
            CursorTo(f, f.pos);
            break;
        case SCAN_DOWN:
            Recall(f, false);
            break;
        case SCAN_INS:
            f.overwrite = !f.overwrite;
            if (f.overwrite) {
                BiosSetCursorShape(4, 7);
            } else {
                RestoreCursorShape(f);
            }
            break;
        case SCAN_DEL:
            DeleteHere(f);
            EndBrowse(f);
            break;
        case SCAN_CTRL_LEFT:
            WordLeft(f);
            break;
        case SCAN_CTRL_RIGHT:
            WordRight(f);
            break;
        default:
            AltLetter(f, scan);
            break;
    }
}

bool AllowedSetUsable(const char* allowed) {
    if (allowed == nullptr || *allowed == 0) return false;
    for (const char* p = allowed; *p; ++p) {
        if (static_cast<uint8_t>(*p) < 0x20) return false;
    }
    return true;
}

}  // namespace

char* Eingabe(uint8_t width, const char* allowed, THistory* history, const char* extrakeys,
              ExtraKeyHandler handler, uint16_t beep) {
    Field f{width, allowed, history, extrakeys, handler, beep};
    f.startx = wherex();
    f.starty = wherey();
    f.savedshape = BiosGetCursorShape();
    if (!AllowedSetUsable(allowed)) return nullptr;
    f.buf = static_cast<char*>(farmalloc(width + 1u));
    if (f.buf == nullptr) {
        errno = ENOMEM;
        std::perror("Eingabe");
        return nullptr;
    }
    std::memset(f.buf, 0, width + 1u);

    while (!f.done) {
        const uint16_t key = BiosReadKey();
        uint8_t ascii = static_cast<uint8_t>(key & 0xFF);
        const uint8_t scan = static_cast<uint8_t>(key >> 8);
        // The grey cursor block of an enhanced keyboard reports 0xE0 instead of 0; a 0xE0 typed
        // on the numeric pad (Alt+224) comes without a scan code and stays a character.
        if (ascii == 0xE0 && scan != 0) ascii = 0;
        switch (ascii) {
            case 1:
                ExtendedKey(f, SCAN_HOME);
                break;
            case 2:
                ExtendedKey(f, SCAN_LEFT);
                break;
            case 3:
            case 27:
                EndBrowse(f);
                farfree(f.buf);
                RestoreCursorShape(f);
                return nullptr;
            case 4:
                ExtendedKey(f, SCAN_DEL);
                break;
            case 5:
                ExtendedKey(f, SCAN_END);
                break;
            case 6:
                ExtendedKey(f, SCAN_RIGHT);
                break;
            case 8:
                DeleteLeft(f);
                EndBrowse(f);
                break;
            case 13:
                EndBrowse(f);
                f.done = true;
                break;
            case 14:
                ExtendedKey(f, SCAN_DOWN);
                break;
            case 16:
                ExtendedKey(f, SCAN_UP);
                break;
            case 21:
            case 25:
                ClearField(f, f.len);
                EndBrowse(f);
                break;
            case 0:
                ExtendedKey(f, scan);
                break;
            default:
                TypeChar(f, ascii);
                EndBrowse(f);
                break;
        }
    }
    RestoreCursorShape(f);
    if (f.len == 0) {
        farfree(f.buf);
        return nullptr;
    }
    if (f.history) Add(f.history, f.buf);
    return f.buf;
}
