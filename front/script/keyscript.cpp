/*
 * Turns the text of a key script into a list of key events and hands them to the machine's
 * scheduler. Parser makes one pass from left to right: Run skips separators and comments and gives
 * each token to Time, Text or Key, and the last two pass their events to Add. A time makes no
 * event itself; it waits in nextframe for the next event to use it up. The first fault ends the
 * parse, and the events gathered until then are dropped.
 */
#include "front/script/keyscript.h"

#include <cctype>
#include <charconv>

#include "front/keys/bios_keys.h"
#include "front/keys/cp437_text.h"
#include "front/keys/keyboard.h"
#include "pc/machine.h"

namespace front {
namespace {

// Bounds the N as written in both forms of a time, not the sum that @+N leads to.
constexpr uint64_t kMaxFrame = uint64_t{1} << 40;
// Every repeat is stored as an event of its own, so this bounds what one token can add to the
// list.
constexpr uint64_t kMaxRepeat = 100000;

// before + 'token' + after, built by appending (GCC 12 misreads the operator+ chain).
std::string Quote(std::string_view before, std::string_view token, std::string_view after) {
    std::string text;
    text.reserve(before.size() + token.size() + after.size() + 2);
    text.append(before).append(1, '\'').append(token).append(1, '\'').append(after);
    return text;
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// The whole text must be a number: "12a" stops at the a and is refused, as are a sign, a blank and
// a value beyond 64 bits.
std::optional<uint64_t> Number(std::string_view text, int base = 10) {
    uint64_t n = 0;
    if (text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

std::optional<WheelTurn> WheelNamed(std::string_view name) {
    static constexpr struct {
        const char* name;
        WheelTurn turn;
    } kWheel[] = {{"WheelUp", WheelTurn::Up},
                  {"WheelDown", WheelTurn::Down},
                  {"WheelLeft", WheelTurn::Left},
                  {"WheelRight", WheelTurn::Right}};
    for (const auto& w : kWheel) {
        if (SameName(name, w.name)) return w.turn;
    }
    return std::nullopt;
}

struct Parser {
    std::string_view script;
    size_t pos = 0;
    std::vector<KeyEvent> events;
    uint64_t last = 0;                  // frame of the event before
    std::optional<uint64_t> nextframe;  // set by @
    std::string* error;

    // Takes an offset in bytes from 0 and prints it from 1, so offset 4 reads "column 5". The
    // result is false in every case, so that callers can return it directly.
    bool Fail(size_t column, std::string_view what) {
        if (error) {
            *error = "column " + std::to_string(column + 1) + ": " + std::string(what);
        }
        return false;
    }

    void Add(KeyEvent event) {
        event.frame = nextframe ? *nextframe : last + 1;
        // A time serves one event only: in "@70 a b" the a comes at frame 70 and the b at 71.
        nextframe.reset();
        last = event.frame;
        events.push_back(event);
    }

    bool Time(std::string_view token, size_t column) {
        if (nextframe) return Fail(column, Quote("two times in a row: ", token, ""));
        const bool relative = token.size() > 1 && token[1] == '+';
        // The digits start after "@" or "@+"; when none follow, Number gets an empty text and
        // refuses it.
        auto n = Number(token.substr(relative ? 2 : 1));
        if (!n || *n > kMaxFrame) {
            return Fail(column, Quote("a time is @N or @+N frames, not ", token, ""));
        }
        const uint64_t frame = relative ? last + *n : *n;
        // An equal frame is allowed, so "@+0" puts an event on the frame of the one before. The
        // list thus stays in frame order.
        if (frame < last) {
            return Fail(column, Quote("", token, " lies before the event before it"));
        }
        nextframe = frame;
        return true;
    }

    // Removes the escapes first and decodes UTF-8 afterwards. Looking for quotes byte by byte
    // works because the bytes of a longer UTF-8 character are all 0x80 or above. Faults are
    // reported at the opening quote.
    bool Text(size_t column) {
        ++pos;  // the opening quote
        std::string bytes;
        for (;;) {
            if (pos >= script.size()) return Fail(column, "the text has no closing quote");
            char c = script[pos++];
            if (c == '\'') break;
            if (c == '\\') {
                if (pos >= script.size()) return Fail(column, "the text has no closing quote");
                c = script[pos++];
                if (c != '\'' && c != '\\') return Fail(column, "only \\' and \\\\ are escapes");
            }
            bytes += c;
        }
        if (bytes.empty()) return Fail(column, "an empty text ''");
        size_t at = 0;
        while (at < bytes.size()) {
            auto cp = DecodeUtf8(bytes, &at);
            if (!cp) return Fail(column, "the text is not valid UTF-8");
            auto ch = Cp437FromUnicode(*cp);
            if (!ch) return Fail(column, "the text holds a character code page 437 lacks");
            // A waiting time goes to the first character: "@70 'ab'" types a at frame 70 and b at
            // 71.
            Add({.input = {.kind = HostKey::Kind::Key, .key = CharacterKey(*ch)}});
        }
        return true;
    }

    bool Key(std::string_view token, size_t column) {
        uint64_t repeat = 1;
        std::string_view name = token;
        // NAME*N, but a lone "*" or "Gray-*" names the star itself.
        if (size_t star = token.rfind('*'); star != std::string_view::npos && star > 0 &&
                                            star + 1 < token.size() && token[star - 1] != '-') {
            // The last star splits the token: "Gray-**3" is Gray-* three times and "**3" the star
            // three times. "Gray-*3" does not get here, since its star follows a hyphen, and is
            // looked up whole as a name.
            auto n = Number(token.substr(star + 1));
            if (!n || *n == 0 || *n > kMaxRepeat) {
                return Fail(column, Quote("a repeat is NAME*N, not ", token, ""));
            }
            repeat = *n;
            name = token.substr(0, star);
        }
        KeyEvent event;
        if (auto turn = WheelNamed(name)) {
            event.input.kind = HostKey::Kind::Wheel;
            event.input.turn = *turn;
        } else if (SameName(name, "ScrollLock")) {
            event.input.kind = HostKey::Kind::ScrollLock;
        } else if (SameName(name, "PrtSc") || SameName(name, "PrintScreen")) {
            event.input.kind = HostKey::Kind::PrintScreen;
        } else if (name.size() == 6 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
            // The 0x is cut off because from_chars does not accept it. Exactly four digits remain,
            // so the value is at most 0xFFFF.
            auto n = Number(name.substr(2), 16);
            if (!n) return Fail(column, Quote("a raw key is 0xHHHH, not ", name, ""));
            event.input.key = static_cast<BiosKey>(*n);
        } else if (auto key = BiosKeyNamed(name)) {
            event.input.key = *key;
            event.input.alt = name.size() > 4 && SameName(name.substr(0, 4), "alt-");
        } else {
            return Fail(column, Quote("unknown key ", name, ""));
        }
        // Only the first copy takes a waiting time: "@70 j*3" gives frames 70, 71 and 72.
        for (uint64_t i = 0; i < repeat; ++i) Add(event);
        return true;
    }

    bool Run() {
        while (pos < script.size()) {
            const char c = script[pos];
            if (IsSeparator(c)) {
                ++pos;
                continue;
            }
            // Starts a comment only where a token could start; inside a word, as in "a#b", it
            // belongs to the word.
            if (c == '#') {
                while (pos < script.size() && script[pos] != '\n') ++pos;
                continue;
            }
            const size_t column = pos;
            if (c == '\'') {
                // Text moves pos past the closing quote itself, so the next token may follow
                // without a separator.
                if (!Text(column)) return false;
                continue;
            }
            while (pos < script.size() && !IsSeparator(script[pos])) ++pos;
            const std::string_view token = script.substr(column, pos - column);
            // The token has at least one character, as c was no separator, so token[0] exists.
            if (token[0] == '@') {
                if (!Time(token, column)) return false;
            } else if (!Key(token, column)) {
                return false;
            }
        }
        // A time left over here would otherwise be lost without a word.
        if (nextframe) return Fail(script.size(), "the script ends with a time and no key");
        return true;
    }
};

}  // namespace

std::optional<std::vector<KeyEvent>> ParseKeyScript(std::string_view script, std::string* error) {
    Parser parser{.script = script, .error = error};
    if (!parser.Run()) return std::nullopt;
    // A member of a local is not moved by a plain return; without the move the list would be
    // copied.
    return std::move(parser.events);
}

void ScheduleKeyScript(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& event : events) {
        // The key is copied into the callback, which may run after the caller's list is gone.
        pc::ScheduleAt(event.frame, [key = event.input] { DeliverHostKey(key); });
    }
}

}  // namespace front
