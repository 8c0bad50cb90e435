// What terminals answer to the display's questions, picked out of the bytes read from the
// terminal before they reach the key decoder: the primary device attributes, the kitty
// graphics protocol's answers, the secondary device attributes, xterm's graphics attributes
// (XTSMGRAPHICS) and the window and cell sizes in pixels. Everything else (the keys) is passed on
// as it came.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace front {

struct TerminalReply {
    enum class Kind {
        DeviceAttributes,     // CSI ? Ps ; ... c
        SecondaryAttributes,  // CSI > kind ; version ; ... c
        KittyGraphics,        // APC G keys ; message ST
        GraphicsAttribute,    // CSI ? item ; status ; value... S
        WindowPixels,         // CSI 4 ; height ; width t
        CellPixels,           // CSI 6 ; height ; width t
    };
    Kind kind = Kind::DeviceAttributes;
    std::vector<int> params;  // the numbers, in order (kitty: none)
    std::string text;         // kitty: what stands between G and ST ("i=31;OK")
    bool operator==(const TerminalReply&) const = default;
};

// Follows the bytes read from the terminal across reads: an answer cut in two by a read is
// held until its end arrives.
struct ReplyScanner {
    std::string held;
};

// Appends the answers found in bytes to replies and every other byte, in order, to keys. Only
// sequences that begin as no key does (CSI ?, APC G) are held across reads; an answer of the
// pixel sizes is recognised when it comes whole.
void ScanReplies(ReplyScanner* scanner, std::string_view bytes, std::vector<TerminalReply>* replies,
                 std::string* keys);

// The kitty graphics answer's image id and message: "i=31;OK" gives 31 and "OK".
int KittyReplyId(const TerminalReply& reply);
std::string_view KittyReplyMessage(const TerminalReply& reply);

}  // namespace front
