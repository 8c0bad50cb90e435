// Asking the terminal: the answers picked out of the input, the wait for them on a real
// pseudo-terminal, the choice of pictures or cells, and the pacing of the pictures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "front/terminal/pacing.h"
#include "front/terminal/query.h"
#include "front/terminal/replies.h"

namespace {

using front::TerminalReply;
using Kind = front::TerminalReply::Kind;

struct Scanned {
    std::vector<TerminalReply> replies;
    std::string keys;
};

Scanned ScanAll(const std::vector<std::string>& reads) {
    front::ReplyScanner scanner;
    Scanned s;
    for (const std::string& bytes : reads) front::ScanReplies(&scanner, bytes, &s.replies, &s.keys);
    return s;
}

TEST(TerminalReplies, AnswersAreTakenOutAndKeysLeftInOrder) {
    const struct {
        std::vector<std::string> reads;
        std::vector<TerminalReply> replies;
        std::string keys;
    } cases[] = {
        {{"\x1b[?62;4;22c"}, {{Kind::DeviceAttributes, {62, 4, 22}, ""}}, ""},
        // GNU screen's secondary device attributes cut in two, then its primary ones.
        {{"\x1b[>83;409", "00;0c\x1b[?1;2c"},
         {{Kind::SecondaryAttributes, {83, 40900, 0}, ""}, {Kind::DeviceAttributes, {1, 2}, ""}},
         ""},
        // An answer cut in two by the reads, keys around it.
        {{"j\x1b[?63;1;", "4c\x1b[B"}, {{Kind::DeviceAttributes, {63, 1, 4}, ""}}, "j\x1b[B"},
        {{"\x1b_Gi=31;OK\x1b\\q"}, {{Kind::KittyGraphics, {}, "i=31;OK"}}, "q"},
        {{"\x1b_Gi=32;ENOENT:no such", " file\x1b\\"},
         {{Kind::KittyGraphics, {}, "i=32;ENOENT:no such file"}},
         ""},
        {{"\x1b[?1;0;256S\x1b[?2;0;1000;1000S"},
         {{Kind::GraphicsAttribute, {1, 0, 256}, ""},
          {Kind::GraphicsAttribute, {2, 0, 1000, 1000}, ""}},
         ""},
        {{"\x1b[4;800;1440t\x1b[6;20;10t"},
         {{Kind::WindowPixels, {800, 1440}, ""}, {Kind::CellPixels, {20, 10}, ""}},
         ""},
        // Keys that look a little like answers stay keys: Ctrl-End in rxvt's form, a lone Esc
        // at the end of a read, Alt-_ and the next key.
        {{"\x1b[4;5~", "\x1b"}, {}, "\x1b[4;5~\x1b"},
        {{"\x1b_x"}, {}, "\x1b_x"},
        {{"\x1b[8;25;80t"}, {}, "\x1b[8;25;80t"},
    };
    for (const auto& c : cases) {
        const Scanned s = ScanAll(c.reads);
        EXPECT_EQ(s.replies, c.replies) << testing::PrintToString(c.reads);
        EXPECT_EQ(s.keys, c.keys) << testing::PrintToString(c.reads);
    }
}

TEST(TerminalReplies, AnAnswerThatNeverEndsIsGivenBackAsBytes) {
    // Longer than any answer: the held bytes go on as keys instead of growing without end.
    front::ReplyScanner scanner;
    std::vector<TerminalReply> replies;
    std::string keys;
    front::ScanReplies(&scanner, "\x1b_G", &replies, &keys);
    EXPECT_EQ(keys, "");
    front::ScanReplies(&scanner, std::string(5000, 'x'), &replies, &keys);
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(keys.size(), 5003u);
}

TEST(TerminalReplies, KittyAnswerIdAndMessage) {
    const TerminalReply reply{Kind::KittyGraphics, {}, "i=32,p=4;EBADF:bad file"};
    EXPECT_EQ(front::KittyReplyId(reply), 32);
    EXPECT_EQ(front::KittyReplyMessage(reply), "EBADF:bad file");
}

front::TerminalAnswers Answered(const std::vector<TerminalReply>& replies) {
    front::TerminalAnswers a;
    for (const TerminalReply& r : replies) front::NoteReply(&a, r);
    return a;
}

TEST(TerminalQuery, TheAnswersFillTheRecord) {
    const front::TerminalAnswers a = Answered({
        {Kind::KittyGraphics, {}, "i=31;OK"},
        {Kind::KittyGraphics, {}, "i=32;ENOENT:gone"},
        {Kind::GraphicsAttribute, {1, 0, 16}, ""},
        {Kind::GraphicsAttribute, {1, 0, 1024}, ""},
        {Kind::GraphicsAttribute, {2, 0, 1000, 900}, ""},
        {Kind::WindowPixels, {800, 1440}, ""},
        {Kind::CellPixels, {20, 10}, ""},
        {Kind::SecondaryAttributes, {41, 379, 0}, ""},
        {Kind::DeviceAttributes, {63, 1, 4}, ""},
    });
    EXPECT_TRUE(a.answered);
    EXPECT_EQ(a.secondary, (std::vector<int>{41, 379, 0}));
    EXPECT_TRUE(a.kitty);
    EXPECT_FALSE(a.kittyshm);
    EXPECT_EQ(a.colourregisters, 16);
    EXPECT_EQ(a.mostcolourregisters, 1024);
    EXPECT_EQ(a.sixelwidth, 1000);
    EXPECT_EQ(a.sixelheight, 900);
    EXPECT_EQ(a.pixelwidth, 1440);
    EXPECT_EQ(a.pixelheight, 800);
    EXPECT_EQ(a.cellwidth, 10);
    EXPECT_EQ(a.cellheight, 20);
    EXPECT_TRUE(front::AnnouncesSixel(a));
    // A failed attribute (status 3) leaves the record as it was.
    EXPECT_EQ(Answered({{Kind::GraphicsAttribute, {1, 3, 0}, ""}}).colourregisters, 0);
}

// The two sixel size answers come in the order asked: the largest picture, then where pictures
// go now (xterm's text area, or the largest picture in a window larger than that), again after
// a change of size. Only the second and later tell a text area, each way where less than the
// largest, and a size a screen has.
TEST(TerminalQuery, TheSixelSizesTellTheTextAreaWhenLessThanTheLargest) {
    using Attribute = std::vector<int>;
    const struct {
        std::vector<Attribute> answers;
        int mostwidth, mostheight;
        std::pair<int, int> area;
    } cases[] = {
        {{{2, 0, 1000, 1000}, {2, 0, 607, 356}}, 1000, 1000, {607, 356}},
        {{{2, 0, 1000, 1000}, {2, 0, 1000, 356}}, 1000, 1000, {0, 356}},  // as wide as allowed
        {{{2, 0, 1000, 1000}, {2, 0, 1000, 1000}}, 1000, 1000, {0, 0}},
        {{{2, 0, 1000, 1000}}, 1000, 1000, {0, 0}},  // the largest alone
        // Asked again after a change of size: the newest stands.
        {{{2, 0, 1000, 1000}, {2, 0, 607, 356}, {2, 0, 600, 340}}, 1000, 1000, {600, 340}},
        {{{2, 3, 0}, {2, 0, 640, 425}}, 0, 0, {640, 425}},  // the largest failed
        {{{2, 3, 0}, {2, 3, 0}}, 0, 0, {0, 0}},             // both failed
        {{{2, 0, 100000, 100000}, {2, 0, 20000, 20000}}, 100000, 100000, {0, 0}},
        {{{2, 0, 1000, 1000}, {2, 0, 0, 356}}, 1000, 1000, {0, 0}},
        // One no screen has is no answer: the one before it stands.
        {{{2, 0, 1000, 1000}, {2, 0, 607, 356}, {2, 0, 2147483647, 356}}, 1000, 1000, {607, 356}},
    };
    for (const auto& c : cases) {
        std::vector<TerminalReply> replies;
        for (const Attribute& a : c.answers) replies.push_back({Kind::GraphicsAttribute, a, ""});
        const front::TerminalAnswers a = Answered(replies);
        EXPECT_EQ(a.sixelwidth, c.mostwidth) << testing::PrintToString(c.answers);
        EXPECT_EQ(a.sixelheight, c.mostheight) << testing::PrintToString(c.answers);
        EXPECT_EQ(front::SixelTextArea(a), c.area) << testing::PrintToString(c.answers);
    }
    // Asked in that order.
    const std::string q = front::TerminalQuestions();
    ASSERT_NE(q.find("\x1b[?2;1;0S"), std::string::npos);
    EXPECT_LT(q.find("\x1b[?2;4;0S"), q.find("\x1b[?2;1;0S"));
}

TEST(TerminalQuery, TheChoiceFollowsTheSettingAndTheAnswers) {
    using Mode = front::TerminalMode;
    using P = front::PictureProtocol;
    const front::TerminalAnswers kitty =
        Answered({{Kind::KittyGraphics, {}, "i=31;OK"}, {Kind::DeviceAttributes, {62, 22}, ""}});
    const front::TerminalAnswers vt340 = Answered({{Kind::DeviceAttributes, {63, 1, 2, 4}, ""}});
    const front::TerminalAnswers xterm = Answered({{Kind::DeviceAttributes, {64, 1, 2, 6}, ""}});
    // A terminal's class is the first attribute: 4 there is not sixel.
    const front::TerminalAnswers vt4 = Answered({{Kind::DeviceAttributes, {4}, ""}});
    const front::TerminalAnswers silent;
    const struct {
        Mode mode;
        const front::TerminalAnswers& answers;
        P protocol;
    } cases[] = {
        {Mode::Auto, kitty, P::Kitty},     {Mode::Auto, vt340, P::Sixel},
        {Mode::Auto, xterm, P::None},      {Mode::Auto, vt4, P::None},
        {Mode::Auto, silent, P::None},     {Mode::Pictures, kitty, P::Kitty},
        {Mode::Pictures, xterm, P::Sixel}, {Mode::Pictures, silent, P::Sixel},
        {Mode::Kitty, vt340, P::Kitty},    {Mode::Sixel, kitty, P::Sixel},
        {Mode::Cells, kitty, P::None},     {Mode::Cells, vt340, P::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(front::ChooseProtocol(c.mode, c.answers), c.protocol)
            << static_cast<int>(c.mode) << " " << testing::PrintToString(c.answers.attributes);
    }
}

TEST(TerminalQuery, TheDeviceAttributesComeLast) {
    for (const std::string& q : {front::TerminalQuestions(), front::KittyQuestions("/vexo-1")}) {
        EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3);
    }
    EXPECT_NE(front::KittyQuestions("/vexo-1").find("t=s"), std::string::npos);
    EXPECT_EQ(front::KittyQuestions("").find("t=s"), std::string::npos);
    EXPECT_EQ(front::TerminalQuestions().find("\x1b_"), std::string::npos);
}

// A pseudo-terminal whose far end answers (or not) what the display asks.
class PtyTerminal : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    void TearDown() override {
        if (far.joinable()) far.join();
        close(master);
        close(slave);
    }
    // For each answer: reads the questions up to the device attributes, then, after the delay,
    // writes it.
    void AnswerWith(std::vector<std::string> answers,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        far = std::thread([this, answers, delay] {
            for (const std::string& answer : answers) {
                std::string asked;
                char bytes[512];
                while (asked.find("\x1b[c") == std::string::npos) {
                    const ssize_t n = read(master, bytes, sizeof bytes);
                    if (n <= 0) return;
                    asked.append(bytes, static_cast<size_t>(n));
                }
                questions.push_back(asked);
                std::this_thread::sleep_for(delay);
                (void)!write(master, answer.data(), answer.size());
            }
        });
    }
    // What was asked after the answers, within a moment.
    std::string AskedAfter() {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return "";
        char bytes[512];
        const ssize_t n = read(master, bytes, sizeof bytes);
        return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : "";
    }
    int master = -1, slave = -1;
    std::thread far;
    std::vector<std::string> questions;
};

TEST_F(PtyTerminal, AVt220IsAskedTheKittyQueryTooAndTypedKeysAreKept) {
    AnswerWith({"k\x1b[?1;0;256S\x1b[?62;22c", "\x1b_Gi=31;OK\x1b\\j\x1b[?62;22c"});
    front::ReplyScanner scanner;
    std::string keys;
    const auto start = std::chrono::steady_clock::now();
    const front::TerminalAnswers a =
        front::AskTerminal(slave, 5'000'000'000, false, &scanner, &keys);
    const auto took = std::chrono::steady_clock::now() - start;
    far.join();
    EXPECT_TRUE(a.answered);
    EXPECT_TRUE(a.kitty);
    EXPECT_EQ(a.colourregisters, 256);
    EXPECT_EQ(keys, "kj");
    EXPECT_LT(took, std::chrono::seconds(4)) << "the wait ends with the device attributes";
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].find("\x1b_G"), std::string::npos);
    EXPECT_NE(questions[1].find("\x1b_Gi=31"), std::string::npos);
}

TEST_F(PtyTerminal, AMultiplexerAnsweringAsAVt100IsNotAskedTheKittyQuery) {
    // tmux and screen would take it for a title.
    AnswerWith({"\x1b[?1;2c"});
    front::ReplyScanner scanner;
    std::string keys;
    const front::TerminalAnswers a =
        front::AskTerminal(slave, 5'000'000'000, false, &scanner, &keys);
    far.join();
    EXPECT_TRUE(a.answered);
    EXPECT_FALSE(a.kitty);
    EXPECT_EQ(AskedAfter(), "");
}

TEST_F(PtyTerminal, ASlowTerminalThatAnswersIsGivenTheWaitForEachAnswer) {
    // Each answer comes after 60 % of the wait: both together take longer than one wait.
    AnswerWith({"\x1b[?62;22c", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"},
               std::chrono::milliseconds(1200));
    front::ReplyScanner scanner;
    std::string keys;
    const front::TerminalAnswers a =
        front::AskTerminal(slave, 2'000'000'000, false, &scanner, &keys);
    far.join();
    EXPECT_TRUE(a.answered);
    EXPECT_TRUE(a.kitty) << "the kitty query's answer is awaited as long as the first";
    EXPECT_EQ(keys, "");
    ASSERT_EQ(questions.size(), 2u);
}

TEST_F(PtyTerminal, ASilentTerminalIsWaitedForOnlySoLong) {
    // Nobody answers: the questions stay unread in the pseudo-terminal.
    front::ReplyScanner scanner;
    std::string keys;
    const front::TerminalAnswers a = front::AskTerminal(slave, 50'000'000, false, &scanner, &keys);
    EXPECT_FALSE(a.answered);
    EXPECT_FALSE(a.kitty);
    EXPECT_GE(a.waitedns, 50'000'000);
    EXPECT_LT(a.waitedns, 2'000'000'000);
}

TEST(PicturePacing, FramesWaitForTheTerminalAndTheNewestGoes) {
    front::PicturePacing p{.answers = true, .mostunanswered = 2};
    constexpr int64_t ms = 1'000'000;
    EXPECT_FALSE(front::PictureDue(p, 0, false)) << "nothing changed yet";
    front::NoteChangedFrame(&p);
    EXPECT_FALSE(front::PictureDue(p, 0, true)) << "earlier output still on its way";
    ASSERT_TRUE(front::PictureDue(p, 0, false));
    front::NotePictureSent(&p, 0);
    // The next frame goes too: two may wait for their answers.
    front::NoteChangedFrame(&p);
    ASSERT_TRUE(front::PictureDue(p, 14 * ms, false));
    front::NotePictureSent(&p, 14 * ms);
    // Three frames while the terminal has not answered: none is sent, two are passed over.
    for (int f = 2; f <= 4; ++f) {
        front::NoteChangedFrame(&p);
        EXPECT_FALSE(front::PictureDue(p, f * 14 * ms, false)) << f;
    }
    EXPECT_EQ(front::NextPictureTime(p, false), 14 * ms + p.answerwaitns);
    front::NoteTerminalAnswered(&p);
    EXPECT_TRUE(front::PictureDue(p, 57 * ms, false));
    front::NotePictureSent(&p, 57 * ms);
    EXPECT_EQ(p.sent, 3u);
    EXPECT_EQ(p.passedover, 2u);
    // Answered at once: the next picture still waits for its interval.
    front::NoteTerminalAnswered(&p);
    front::NoteChangedFrame(&p);
    EXPECT_FALSE(front::PictureDue(p, 58 * ms, false));
    EXPECT_EQ(front::NextPictureTime(p, false), 57 * ms + p.intervalns);
    EXPECT_TRUE(front::PictureDue(p, 57 * ms + p.intervalns, false));
}

TEST(PicturePacing, ATerminalThatStopsAnsweringIsNotWaitedForEver) {
    front::PicturePacing p{.answers = true, .mostunanswered = 1};
    front::NoteChangedFrame(&p);
    front::NotePictureSent(&p, 0);
    front::NoteChangedFrame(&p);
    EXPECT_FALSE(front::PictureDue(p, p.answerwaitns - 1, false));
    EXPECT_TRUE(front::PictureDue(p, p.answerwaitns, false));
    // One that never answers is paced by the interval alone.
    front::PicturePacing q{.answers = false};
    front::NoteChangedFrame(&q);
    front::NotePictureSent(&q, 0);
    front::NoteChangedFrame(&q);
    EXPECT_TRUE(front::PictureDue(q, q.intervalns, false));
}

}  // namespace
