#include "filemem/parse/sgr_colours.h"

#include "filemem/line_ref.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint32_t MAX_VALUE = 65535;  // a parameter beyond it counts as this
constexpr uint8_t BROWN = 6, YELLOW = 14;

// The order of the ANSI colours (black, red, green, yellow, blue, magenta, cyan, white) in the
// VGA's (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr uint8_t kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA's 16 colours as the default palette shows them.
constexpr uint8_t kVgaRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

uint8_t NotBrown(uint8_t c) {
    return c == BROWN ? YELLOW : c;
}

// Parameters of a sequence: separated by ';', each with sub-parameters after ':'. The ';'
// form of the extended colours spreads over several parameters, which `pending` follows.
struct SgrReader {
    SgrState* s;
    enum class Pending : uint8_t { None, Kind, Index, Red, Green, Blue } pending = Pending::None;
    bool background = false;  // the extended colour under way is the background's
    uint32_t rgb[3] = {0, 0, 0};
    uint32_t sub[6] = {0, 0, 0, 0, 0, 0};  // of the parameter under way
    uint32_t nsub = 0;                     // its values so far, all of them counted
    bool empty = true;                     // it has no digit yet

    void SetColour(uint8_t colour) { (background ? s->bg : s->fg) = colour; }

    // An extended colour given in one parameter with colons: 38:5:n, 38:2:r:g:b, 38:2:id:r:g:b.
    void Extended() {
        background = sub[0] == 48;
        if (nsub >= 3 && sub[1] == 5) {
            if (sub[2] <= 255) SetColour(PaletteColour(sub[2]));
        } else if (nsub >= 5 && sub[1] == 2) {
            const uint32_t* c = nsub >= 6 ? sub + 3 : sub + 2;
            if (c[0] <= 255 && c[1] <= 255 && c[2] <= 255)
                SetColour(NearestColour(c[0], c[1], c[2]));
        }
    }

    // One ';' parameter of the extended form that the parameters before began.
    void Continue(uint32_t v) {
        switch (pending) {
            case Pending::Kind:
                pending = v == 5 ? Pending::Index : v == 2 ? Pending::Red : Pending::None;
                return;
            case Pending::Index:
                if (v <= 255) SetColour(PaletteColour(v));
                pending = Pending::None;
                return;
            case Pending::Red:
            case Pending::Green:
                rgb[pending == Pending::Red ? 0 : 1] = v;
                pending = pending == Pending::Red ? Pending::Green : Pending::Blue;
                return;
            case Pending::Blue:
                if (rgb[0] <= 255 && rgb[1] <= 255 && v <= 255)
                    SetColour(NearestColour(rgb[0], rgb[1], v));
                pending = Pending::None;
                return;
            case Pending::None:
                return;
        }
    }

    void Apply(uint32_t v) {
        if (v == 0) {
            *s = SGR_RESET;
        } else if (v == 1) {
            s->bold = true;
        } else if (v == 22) {
            s->bold = false;
        } else if (v == 4) {
            s->underline = true;
        } else if (v == 24) {
            s->underline = false;
        } else if (v == 7) {
            s->reverse = true;
        } else if (v == 27) {
            s->reverse = false;
        } else if (v >= 30 && v <= 37) {
            s->fg = kAnsiToVga[v - 30];
        } else if (v == 39) {
            s->fg = SGR_DEFAULT_COLOUR;
        } else if (v >= 40 && v <= 47) {
            s->bg = kAnsiToVga[v - 40];
        } else if (v == 49) {
            s->bg = SGR_DEFAULT_COLOUR;
        } else if (v >= 90 && v <= 97) {
            s->fg = kAnsiToVga[v - 90] | 8;
        } else if (v >= 100 && v <= 107) {
            s->bg = kAnsiToVga[v - 100] | 8;
        } else if (v == 38 || v == 48) {
            background = v == 48;
            pending = Pending::Kind;
        }
    }

    // The parameter under way has ended.
    void End() {
        const uint32_t v = empty && nsub == 0 ? 0 : sub[0];
        if (pending != Pending::None && nsub <= 1) {
            Continue(v);
        } else if (nsub > 1) {
            pending = Pending::None;
            if (sub[0] == 38 || sub[0] == 48)
                Extended();
            else if (sub[0] == 4)
                s->underline = sub[1] != 0;  // 4:0 is no underline, 4:1 to 4:5 its styles
            else
                Apply(sub[0]);
        } else {
            Apply(v);
        }
        nsub = 0;
        empty = true;
        for (uint32_t& x : sub) x = 0;
    }

    void Digit(uint8_t d) {
        if (nsub == 0) nsub = 1;
        empty = false;
        if (nsub <= 6) {
            uint32_t& x = sub[nsub - 1];
            x = x >= MAX_VALUE ? MAX_VALUE : (x * 10 + d > MAX_VALUE ? MAX_VALUE : x * 10 + d);
        }
    }

    void Colon() {
        if (nsub == 0) nsub = 1;
        ++nsub;
        if (nsub > 7) nsub = 7;  // more sub-parameters than a colour has: the rest are ignored
    }
};

}  // namespace

uint8_t SgrAttr(const SgrState& s) {
    uint8_t fg = s.fg == SGR_DEFAULT_COLOUR ? TEXT_ATTR : s.fg;
    if (s.underline && s.fg == SGR_DEFAULT_COLOUR) fg = UNDERLINE_COLOUR;
    if (s.bold) fg |= 8;
    uint8_t bg = s.bg == SGR_DEFAULT_COLOUR ? 0 : s.bg;
    if (s.reverse) {
        const uint8_t t = fg;
        fg = bg;
        bg = t;
    }
    return static_cast<uint8_t>(NotBrown(bg) << 4 | NotBrown(fg));
}

uint32_t ReadSgr(const uint8_t* in, size_t n, SgrState* s) {
    if (n < 3 || in[0] != ESC || in[1] != '[') return 0;
    // Only digits, ';' and ':' come before the 'm' of an SGR sequence; the state changes only
    // once the whole of it is there.
    size_t end = 2;
    while (end < n && ((in[end] >= '0' && in[end] <= '9') || in[end] == ';' || in[end] == ':'))
        ++end;
    if (end >= n || in[end] != 'm') return 0;
    SgrState next = *s;
    SgrReader r{&next};
    for (size_t k = 2; k < end; ++k) {
        const uint8_t c = in[k];
        if (c == ';')
            r.End();
        else if (c == ':')
            r.Colon();
        else
            r.Digit(static_cast<uint8_t>(c - '0'));
    }
    r.End();
    *s = next;
    return static_cast<uint32_t>(end + 1);
}

uint8_t NearestColour(uint32_t r, uint32_t g, uint32_t b) {
    uint8_t best = 0;
    uint32_t bestd = ~0u;
    for (uint8_t c = 0; c < 16; ++c) {
        if (c == BROWN) continue;
        const auto d = [](uint32_t x, uint32_t y) {
            return x > y ? (x - y) * (x - y) : (y - x) * (y - x);
        };
        const uint32_t dist = d(r, kVgaRgb[c][0]) + d(g, kVgaRgb[c][1]) + d(b, kVgaRgb[c][2]);
        if (dist < bestd) {
            bestd = dist;
            best = c;
        }
    }
    return best;
}

uint8_t PaletteColour(uint32_t index) {
    if (index < 8) return NotBrown(kAnsiToVga[index]);
    if (index < 16) return kAnsiToVga[index - 8] | 8;
    if (index < 232) {
        // The 6 x 6 x 6 cube.
        constexpr uint32_t kLevel[6] = {0, 95, 135, 175, 215, 255};
        const uint32_t k = index - 16;
        return NearestColour(kLevel[k / 36], kLevel[k / 6 % 6], kLevel[k % 6]);
    }
    const uint32_t grey = 8 + 10 * (index - 232);  // the 24 greys
    return NearestColour(grey, grey, grey);
}
