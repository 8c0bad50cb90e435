// The terminal's answers on arbitrary bytes, as they come in reads, with a pty of any size: the
// answers taken are sizes a screen can have or none, and the picture laid out from them (or
// from the pty) never exceeds a screen. Every byte that is no answer is handed on as a key, in
// order, and none is made up.
//
// Input: eight bytes of the pty's size (cells across and down, pixels across and down, 16 bits
// each, little-endian), a byte of choices (bit 0 kitty rather than sixel, bits 1-7 the read
// size less one), then the bytes the terminal sends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "front/terminal/pictures.h"
#include "front/terminal/query.h"
#include "front/terminal/replies.h"
#include "front/terminal/screen_bounds.h"

namespace {

[[noreturn]] void Fail(const char* what, long long a = 0, long long b = 0) {
    std::fprintf(stderr, "answers_fuzz: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

unsigned Word(const uint8_t* p) {
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}

// A size an answer left: none, or one a screen can have.
void CheckTold(const char* what, int width, int height) {
    if (width == 0 && height == 0) return;
    if (!front::FitsAScreen(width, height, front::MOST_SCREEN_PIXELS)) Fail(what, width, height);
}

void CheckLayout(const front::TerminalPictures& p, int cols, int rows) {
    const front::PictureLayout& l = p.layout;
    const int64_t most = front::MOST_SCREEN_PIXELS;
    if (l.width < 1 || l.height < 1 || l.width > most || l.height > most)
        Fail("a picture no screen holds", l.width, l.height);
    if (l.left < 0 || l.top < 0 || int64_t{l.left} + l.width > most ||
        int64_t{l.top} + l.height > most)
        Fail("a picture placed off the screen", l.left, l.top);
    if (l.cols != cols || l.rows != rows)
        Fail("the layout's cells are not the pty's", l.cols, cols);
    if (p.canvas.width > most || p.canvas.height > most)
        Fail("a canvas no screen holds", p.canvas.width, p.canvas.height);
    if (static_cast<int64_t>(p.canvas.rowsource.size()) != p.canvas.height)
        Fail("a canvas row without its source", static_cast<long long>(p.canvas.rowsource.size()),
             p.canvas.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    auto [cols, rows] = front::CellsTold(true, Word(data), Word(data + 2));
    auto [width, height] = front::PixelsTold(true, Word(data + 4), Word(data + 6));
    if (!front::FitsAScreen(cols, rows, front::MOST_SCREEN_CELLS)) Fail("cells", cols, rows);
    const bool kitty = data[8] & 1;
    const size_t chunk = (data[8] >> 1) + 1u;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 9), size - 9);

    front::ReplyScanner scanner;
    front::TerminalAnswers answers;
    std::string keys;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        std::vector<front::TerminalReply> replies;
        front::ScanReplies(&scanner, bytes.substr(at, chunk), &replies, &keys);
        for (const front::TerminalReply& reply : replies) front::NoteReply(&answers, reply);
        if (keys.size() + scanner.held.size() > at + chunk)
            Fail("keys made up", static_cast<long long>(keys.size()), static_cast<long long>(at));
    }
    CheckTold("a text area", answers.pixelwidth, answers.pixelheight);
    CheckTold("a cell", answers.cellwidth, answers.cellheight);
    const auto [areawidth, areaheight] = front::SixelTextArea(answers);
    if (areawidth < 0 || areaheight < 0 || areawidth > front::MOST_SCREEN_PIXELS ||
        areaheight > front::MOST_SCREEN_PIXELS)
        Fail("where sixel pictures go", areawidth, areaheight);

    front::TerminalPictures pictures;
    const auto protocol = kitty ? front::PictureProtocol::Kitty : front::PictureProtocol::Sixel;
    front::SetUpPictures(&pictures, protocol, answers);
    if (pictures.sixel.registers < 1 || pictures.sixel.registers > 256)
        Fail("colour registers", pictures.sixel.registers);
    if (front::LayOutPictures(&pictures, width, height, cols, rows, answers))
        CheckLayout(pictures, cols, rows);
    front::FreePictures(&pictures);
    return 0;
}
