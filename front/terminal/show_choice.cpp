#include "front/terminal/show_choice.h"

#include <cstdio>
#include <string>

#include "front/terminal/device.h"

namespace front {

std::string DescribeLayout(const Terminal& term) {
    const PictureLayout& l = term.pictures.layout;
    char line[160];
    std::snprintf(
        line, sizeof line,
        "the picture %d x %d pixels at %d, %d (scale %d) on %d x %d cells of %d x %d%s", l.width,
        l.height, l.left, l.top, l.scale, l.cols, l.rows, l.cellwidth, l.cellheight,
        term.pictures.protocol == PictureProtocol::Kitty
            ? (term.pictures.kitty.medium == KittyMedium::SharedMemory ? ", through shared memory"
                                                                       : ", sent along")
            : "");
    return line;
}

void ChooseHowToShow(Terminal* term, bool typefit) {
    PictureProtocol protocol = PictureProtocol::None;
    if ((term->mode != TerminalMode::Cells || !typefit) && term->savedvalid) {
        SetRawInput(term->fd, term->saved);
        std::string typed;
        const bool askkitty =
            term->mode == TerminalMode::Pictures || term->mode == TerminalMode::Kitty;
        term->answers = AskTerminal(term->fd, kAnswerWaitNs, askkitty, &term->replies, &typed);
        term->asked = true;
        term->askedat = pc::MonotonicNs();
        tcsetattr(term->fd, TCSANOW, &term->saved);
        LogLine(&term->log, DescribeAnswers(term->answers));
        if (term->mode != TerminalMode::Cells) protocol = ChooseProtocol(term->mode, term->answers);
        // Keys typed while the terminal was asked are keys all the same.
        FeedKeyBytes(&term->decoder, typed.data(), typed.size());
    }
    SetUpPictures(&term->pictures, protocol, term->answers);
    term->pacing = PicturePacing{.answers = term->answers.answered};
    if (ShowsPictures(*term)) {
        auto [cols, rows] = TerminalSize(term->fd);
        auto [width, height] = PixelSize(term->fd);
        if (!LayOutPictures(&term->pictures, width, height, cols, rows, term->answers)) {
            LogLine(&term->log, "the terminal does not tell its size in pixels");
            term->pictures.protocol = PictureProtocol::None;
        }
    }
    std::string shows = std::string("shows ") + ProtocolName(term->pictures.protocol);
    if (ShowsPictures(*term)) {
        shows += ": " + DescribeLayout(*term);
    } else {
        auto [cols, rows] = TerminalSize(term->fd);
        shows += ": " + std::to_string(cols) + " x " + std::to_string(rows) + " cells";
    }
    LogLine(&term->log, shows);
}

}  // namespace front
