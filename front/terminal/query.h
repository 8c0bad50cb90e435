// Asking the terminal what it can show: the questions, the record of its answers, and the
// choice of how the terminal display shows the screen. A terminal answers the primary device
// attributes last and always, so that answer ends the wait; one that answers nothing is waited
// for only a short time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "front/terminal/replies.h"
#include "front/terminal/terminal_mode.h"
#include "pc/machine.h"

namespace front {

// What the terminal answered. Zero where it did not say.
struct TerminalAnswers {
    bool answered = false;        // the device attributes came back (within the wait)
    std::vector<int> attributes;  // of the primary device attributes: 4 is sixel
    // Of the secondary device attributes: the terminal's kind (83 GNU screen, 84 tmux, 41
    // xterm, 1 many that answer as a VT220) and its version.
    std::vector<int> secondary;
    bool kitty = false;                   // the kitty graphics protocol's query was answered OK
    bool kittyshm = false;                // ... and a shared-memory object was read
    int colourregisters = 0;              // sixel colour registers now (XTSMGRAPHICS)
    int mostcolourregisters = 0;          // the most it allows
    int sixelwidth = 0, sixelheight = 0;  // the largest sixel picture it allows
    // Where it draws sixel pictures now (XTSMGRAPHICS): xterm's text area, the window less its
    // border and scroll bar, or the largest picture where the window is larger.
    int sixelareawidth = 0, sixelareaheight = 0;
    int pixelwidth = 0, pixelheight = 0;  // its text area (CSI 14 t)
    int cellwidth = 0, cellheight = 0;    // one cell (CSI 16 t)
    int64_t waitedns = 0;                 // how long the answers took
    int registeranswers = 0;              // XTSMGRAPHICS colour answers seen (now, then most)
    int geometryanswers = 0;              // XTSMGRAPHICS sixel size answers seen (most, then now)
};

bool AnnouncesSixel(const TerminalAnswers& answers);
// The text area a sixel terminal's answers tell when neither its text area nor its cells are
// told (xterm answers CSI 14 t and 16 t only where its window operations are allowed): where it
// draws sixel pictures, each way where less than the largest picture it allows. 0 where not
// told.
std::pair<int, int> SixelTextArea(const TerminalAnswers& answers);
// Terminals that show a picture right only when it comes whole, known by their secondary
// device attributes: mlterm (24) erases what a sixel band does not cover, Konsole (1;115)
// announces the kitty protocol but ignores its edits of a picture shown.
bool TakesOnlyWholePictures(const TerminalAnswers& answers);

// The questions, in the order a terminal answers them, the device attributes last: the sixel
// and size questions first, then the kitty graphics query (a nonempty shmname also asks
// whether kitty reads pictures from shared memory; the object must hold one black pixel).
std::string TerminalQuestions();
std::string KittyQuestions(const std::string& shmname);
// Terminals that answer as a VT220 or later are asked the kitty query too.
bool AnswersAsAVt220(const TerminalAnswers& answers);
// Notes one answer in the record.
void NoteReply(TerminalAnswers* answers, const TerminalReply& reply);

// Asks the terminal on fd (in raw mode) and waits at most timeoutns for the answers to the
// first questions, and as long again for those to the kitty query of a terminal that answered
// them; askkitty asks the kitty query whatever the device attributes say. Bytes that are not
// answers (keys typed meanwhile) are appended to keys; answers cut off by the end of the wait
// stay in scanner.
TerminalAnswers AskTerminal(int fd, int64_t timeoutns, bool askkitty, ReplyScanner* scanner,
                            std::string* keys);

enum class PictureProtocol { None, Kitty, Sixel };
PictureProtocol ChooseProtocol(TerminalMode mode, const TerminalAnswers& answers);
const char* ProtocolName(PictureProtocol protocol);

// One line for the terminal log: what the terminal answered and how quickly.
std::string DescribeAnswers(const TerminalAnswers& answers);

}  // namespace front
