/*
 * Separates the terminal's answers from typed keys in a stream of bytes that reads may cut
 * anywhere. ScanReplies jumps from one ESC to the next and has Csi or KittyApc judge what starts
 * there: an answer is appended to replies, an unfinished one waits in the scanner for the next
 * call, and anything else goes to keys unchanged. The same scanner must therefore be passed for
 * successive reads of one terminal. The two Kitty functions at the end take apart the text that
 * KittyApc stored.
 */
#include "front/terminal/replies.h"

#include <charconv>

namespace front {
namespace {

// Longer than any answer the display asks for: what grows beyond it is not one.
constexpr size_t kMostHeld = 4096;

bool IsParam(char c) {
    return (c >= '0' && c <= '9') || c == ';';
}

bool IsFinal(char c) {
    return c >= 0x40 && c <= 0x7E;
}

// An empty field counts as 0, and so does a number too large for an int, since from_chars then
// leaves n alone: "62;;4" gives 62, 0, 4. Empty text gives a single 0, so the result is never
// empty.
std::vector<int> Numbers(std::string_view text) {
    std::vector<int> numbers;
    size_t at = 0;
    for (;;) {
        const size_t end = std::min(text.find(';', at), text.size());
        int n = 0;
        std::from_chars(text.data() + at, text.data() + end, n);
        numbers.push_back(n);
        if (end >= text.size()) break;
        at = end + 1;
    }
    return numbers;
}

// Only with Reply are the length and the answer to be used; Incomplete means that more bytes could
// still make it one.
enum class Found { Reply, NotOne, Incomplete };

// A CSI sequence at data[i] (ESC [ ...): how long it is, and the answer it makes.
Found Csi(std::string_view data, size_t i, size_t* length, TerminalReply* reply) {
    const char marker = i + 2 < data.size() ? data[i + 2] : 0;
    const bool secondary = marker == '>';
    const bool privatemarker = marker == '?' || secondary;
    size_t j = i + 2 + (privatemarker ? 1 : 0);
    while (j < data.size() && IsParam(data[j])) ++j;
    // Without a marker this may be the start of a cursor or function key, which must not be held
    // back until another byte comes.
    if (j >= data.size()) return privatemarker ? Found::Incomplete : Found::NotOne;
    // Another ESC inside the parameters also ends up here, so the scan can start afresh at it.
    if (!IsFinal(data[j])) return Found::NotOne;
    const std::string_view params =
        data.substr(i + 2 + (privatemarker ? 1 : 0), j - i - 2 - (privatemarker ? 1 : 0));
    *length = j + 1 - i;
    const char final = data[j];
    if (secondary && final == 'c') {
        reply->kind = TerminalReply::Kind::SecondaryAttributes;
        reply->params = Numbers(params);
        return Found::Reply;
    }
    if (secondary) return Found::NotOne;
    if (privatemarker && (final == 'c' || final == 'S')) {
        reply->kind = final == 'c' ? TerminalReply::Kind::DeviceAttributes
                                   : TerminalReply::Kind::GraphicsAttribute;
        reply->params = Numbers(params);
        return Found::Reply;
    }
    if (!privatemarker && final == 't' && !params.empty()) {
        std::vector<int> numbers = Numbers(params);
        // The leading 4 or 6 only tells the two sizes apart and is dropped: "4;600;800" leaves 600
        // and 800, height first.
        if (numbers.size() == 3 && (numbers[0] == 4 || numbers[0] == 6)) {
            reply->kind = numbers[0] == 4 ? TerminalReply::Kind::WindowPixels
                                          : TerminalReply::Kind::CellPixels;
            reply->params = {numbers[1], numbers[2]};
            return Found::Reply;
        }
    }
    return Found::NotOne;
}

// A kitty graphics answer at data[i] (ESC _ G ... ESC \).
Found KittyApc(std::string_view data, size_t i, size_t* length, TerminalReply* reply) {
    const size_t end = data.find("\x1b\\", i + 3);
    if (end == std::string_view::npos) return Found::Incomplete;
    reply->kind = TerminalReply::Kind::KittyGraphics;
    reply->text = std::string(data.substr(i + 3, end - i - 3));
    *length = end + 2 - i;
    return Found::Reply;
}

}  // namespace

void ScanReplies(ReplyScanner* scanner, std::string_view bytes, std::vector<TerminalReply>* replies,
                 std::string* keys) {
    std::string joined;
    std::string_view data = bytes;
    if (!scanner->held.empty()) {
        joined = std::move(scanner->held);
        joined.append(bytes);
        // The view points into joined, so it is set only after the append, which may move the
        // bytes.
        data = joined;
    }
    scanner->held.clear();
    size_t i = 0;
    while (i < data.size()) {
        const size_t esc = data.find('\x1b', i);
        if (esc == std::string_view::npos) {
            keys->append(data.substr(i));
            return;
        }
        keys->append(data.substr(i, esc - i));
        i = esc;
        if (i + 1 >= data.size()) break;  // a lone Esc: a key, or an answer's start cut off
        TerminalReply reply;
        size_t length = 0;
        Found found = Found::NotOne;
        if (data[i + 1] == '[') {
            found = Csi(data, i, &length, &reply);
        } else if (data[i + 1] == '_' && i + 2 < data.size() && data[i + 2] == 'G') {
            found = KittyApc(data, i, &length, &reply);
        }
        if (found == Found::Incomplete) {
            if (data.size() - i <= kMostHeld) {
                scanner->held = std::string(data.substr(i));
                return;
            }
            // Given up as an answer, the sequence loses only its ESC to keys here; the bytes after
            // it are still searched for answers.
            found = Found::NotOne;
        }
        if (found == Found::Reply) {
            replies->push_back(std::move(reply));
            i += length;
        } else {
            // Only the ESC is passed on; the rest of a key such as ESC [ A follows on the next
            // turn, up to the next ESC.
            keys->push_back(data[i]);
            ++i;
        }
    }
    keys->append(data.substr(i));
}

int KittyReplyId(const TerminalReply& reply) {
    const std::string_view text = reply.text;
    const std::string_view keys = text.substr(0, text.find(';'));
    size_t at = 0;
    while (at < keys.size()) {
        const size_t end = std::min(keys.find(',', at), keys.size());
        const std::string_view pair = keys.substr(at, end - at);
        // An "i=" with nothing after it is passed over; without a usable id the result is 0.
        if (pair.size() > 2 && pair.substr(0, 2) == "i=") {
            int id = 0;
            std::from_chars(pair.data() + 2, pair.data() + pair.size(), id);
            return id;
        }
        at = end + 1;
    }
    return 0;
}

// The view points into the reply's text, so the reply must outlive it. Only the first semicolon
// divides, so the message may hold more of them.
std::string_view KittyReplyMessage(const TerminalReply& reply) {
    const size_t semicolon = reply.text.find(';');
    if (semicolon == std::string::npos) return {};
    return std::string_view(reply.text).substr(semicolon + 1);
}

}  // namespace front
