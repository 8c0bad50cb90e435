#include "display/title_image.h"

#include <cstddef>
#include <cstdint>

#include "base/program_state.h"

// The title screen is drawn here as text so that it can be read and changed; the builder below
// turns it into video cells when the program is compiled. Placeholders for the characters an
// editor would mangle: '#' the shaded frame block, '*' the small dot of the line through the
// logo, '$' and '^' the beta and the superscript two of the version. The top row stays
// empty, its first cell black on black; the frame runs from the second row to the 23rd.

namespace {

constexpr int kCols = SCREEN_GEOMETRY.cols;
constexpr int kRows = SCREEN_GEOMETRY.rows;

constexpr const char* kArt[kRows] = {
    "                                                                                ",
    "# The vexo project  2026         vexo 1.14$^ - Special FX DOS text file viewer #",
    "#                                                             .   :   .        #",
    "#           .              .          :         .             '. : .'          #",
    "#      '    :    '         :       '  :  '      :         .:::-- o --:::.      #",
    "#   VVVv          vVVV     .eEEEEEEe.     XXXx      xXXX     .oOOOOOOo.        #",
    "#    VVVv        vVVV     eEEe'  'eEEe     XXXx    xXXX     oOOo'  'oOOo       #",
    "#     VVVv      vVVV      EEEE    EEEE      XXXx  xXXX      OOOO    OOOO       #",
    "#      VVVv    vVVV       EEEEEEEEEEEE       XXXXXXXX       OOOO    OOOO       #",
    "#       VVVv  vVVV        EEEE               XXXXXXXX       OOOO    OOOO       #",
    "# * * * *VVVvvVVV * * * * EEEE* * .eEE* * * xXXX* XXXx* * * OOOO* * OOOO* * *  #",
    "#         VVVVVV          'eEEe..eEEe'     xXXX    XXXx     'oOOo..oOOo'       #",
    "#          VVVV             'eEEEEEe'     xXXX      XXXx      'oOOOOOo'        #",
    "#          'VV'            The vexo developers                                 #",
    "#           ::             vexo-dev@example.org                                #",
    "#           ''             https://vexo.example.org                            #",
    "#                                                                              #",
    "#                                                                              #",
    "#                                                                              #",
    "#   Run  vexo -bugs  for the list of known bugs and planned enhancements,      #",
    "#        vexo -?     for the list of options,                                  #",
    "#   and please read the manual before you view your first file.                #",
    "#                           Press a key to continue                            #",
    "                                                                                ",
    "                                                                                ",
};

// Attributes by region, applied in order, the later over the earlier; cells of no region are
// light grey. The logo region colours by character: capitals bright green, the small letters
// and punctuation that round them off dark green, the dots of the crossing line yellow.
constexpr uint8_t kLogo = 0xFF;

struct AttributeRule {
    int firstrow, lastrow, firstcol, lastcol;  // from 1
    uint8_t attr;
};

constexpr AttributeRule kRules[] = {
    {1, 1, 1, 80, 0x0F},     // blank top row ...
    {1, 1, 1, 1, 0x00},      // ... its first cell black on black
    {2, 2, 2, 40, 0x03},     // group name and year
    {2, 2, 41, 79, 0x0B},    // title line and version
    {3, 16, 2, 79, kLogo},   // the logo
    {14, 14, 28, 79, 0x07},  // contact: name
    {15, 15, 28, 79, 0x08},  // contact: e-mail
    {16, 16, 28, 79, 0x0A},  // contact: web
    {20, 20, 10, 19, 0x0F},  // "vexo -bugs"
    {21, 21, 10, 16, 0x0F},  // "vexo -?"
    {23, 23, 2, 79, 0x0F},   // the request to press a key
    {24, 25, 1, 80, 0x0F},   // blank bottom rows
};

constexpr uint8_t Glyph(char c) {
    switch (c) {
        case '#':
            return 0xB0;
        case '*':
            return 0xFA;
        case '$':
            return 0xE1;
        case '^':
            return 0xFD;
        default:
            return static_cast<uint8_t>(c);
    }
}

constexpr uint8_t LogoAttribute(char c) {
    if (c == '#') return 0x06;
    if (c == '*') return 0x0E;
    if (c >= 'A' && c <= 'Z') return 0x0A;
    if (c == ' ') return 0x07;
    return 0x02;
}

constexpr size_t Length(const char* s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

struct TitleCells {
    uint8_t bytes[kRows * kCols * 2];
};

constexpr TitleCells BuildTitle() {
    TitleCells image{};
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            const char c = kArt[row - 1][col - 1];
            uint8_t attr = 0x07;
            for (const AttributeRule& rule : kRules) {
                if (row < rule.firstrow || row > rule.lastrow) continue;
                if (col < rule.firstcol || col > rule.lastcol) continue;
                attr = rule.attr == kLogo ? LogoAttribute(c) : rule.attr;
            }
            if (c == '#') attr = 0x06;  // the frame keeps its colour in every region
            const int at = ((row - 1) * kCols + (col - 1)) * 2;
            image.bytes[at] = Glyph(c);
            image.bytes[at + 1] = attr;
        }
    }
    return image;
}

constexpr bool EveryRowIsFull() {
    for (const char* row : kArt)
        if (Length(row) != kCols) return false;
    return true;
}
static_assert(EveryRowIsFull(), "every row of the title art is 80 characters wide");

constexpr TitleCells kTitle = BuildTitle();

}  // namespace

const uint8_t (&TITLE_IMAGE)[4000] = kTitle.bytes;
