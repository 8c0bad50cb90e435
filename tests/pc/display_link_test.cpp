// What an attached display sees: a lazy start, one frame per retrace, input polls, the speaker
// and a clean stop; and what the program wrote to stderr while a full-screen display was up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

struct Recorder {
    int starts = 0, stops = 0, polls = 0;
    int waits = 0;  // polls that may wait (a timeout above 0)
    std::vector<uint64_t> presented;
    std::vector<std::string> rowtexts;  // each frame presented: its rows' characters, row by row
    std::vector<pc::Rgb> cornerfg;      // and the foreground of its top left cell
    std::vector<unsigned> speaker;
};
Recorder rec;

// A display that takes the terminal over holds back what the program writes to stderr.
pc::Display RecordingDisplay(bool hidesterminal = false) {
    pc::Display d;
    d.name = "recorder";
    d.hidesterminal = hidesterminal;
    d.start = [] { ++rec.starts; };
    d.present = [](const pc::Frame& f) {
        rec.presented.push_back(f.number);
        std::string text;
        for (const auto& row : f.cells)
            for (const pc::Cell& cell : row) text += static_cast<char>(cell.ch);
        rec.rowtexts.push_back(text);
        rec.cornerfg.push_back(f.cells[0][0].fg);
    };
    d.pollinput = [](int64_t timeoutns) {
        ++rec.polls;
        if (timeoutns > 0) ++rec.waits;
        return false;
    };
    d.speaker = [](unsigned hz) { rec.speaker.push_back(hz); };
    d.stop = [] { ++rec.stops; };
    d.emergencystop = [] {};
    return d;
}

std::string TempDir() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/";
}

class DisplayLink : public testing::Test {
protected:
    void SetUp() override {
        rec = Recorder{};
        pc::AttachDisplay(RecordingDisplay());
        pc::Boot(VirtualSettings(), "vexo test");
    }
    void TearDown() override {
        pc::Shutdown();
        pc::AttachDisplay(pc::Display{});
    }
};

TEST_F(DisplayLink, NotStartedByAProgramThatOnlyLooks) {
    // What a program does before deciding to print a listing: read the palette, the cursor, the
    // keyboard flags; frames pass meanwhile.
    outp(0x3C7, 0);
    for (int i = 0; i < 768; ++i) inp(0x3C9);
    uint8_t row, col;
    BiosGetCursorPos(&row, &col);
    BiosShiftFlags();
    BiosSetCursorPos(row, col);  // moving the cursor where it is changes nothing
    WaitFrames(10);
    EXPECT_EQ(rec.starts, 0);
    EXPECT_TRUE(rec.presented.empty());
    pc::Shutdown();
    EXPECT_EQ(rec.stops, 0);
}

TEST_F(DisplayLink, StartsAtTheFirstChangeAndPresentsOncePerFrame) {
    WaitFrames(3);
    SetDac(0, 10, 0, 0);
    EXPECT_EQ(rec.starts, 1);
    WaitFrames(5);
    ASSERT_EQ(rec.presented.size(), 5u);
    for (size_t i = 1; i < rec.presented.size(); ++i)
        EXPECT_EQ(rec.presented[i], rec.presented[i - 1] + 1);
    SetDac(1, 10, 0, 0);
    EXPECT_EQ(rec.starts, 1);
    pc::Shutdown();
    pc::Shutdown();
    EXPECT_EQ(rec.stops, 1);
}

TEST_F(DisplayLink, StartsWhenVideoMemoryChangesTheScreen) {
    pc::VideoMemory()[0] = 'X';
    EXPECT_EQ(rec.starts, 0);  // a write to memory cannot be seen at once
    WaitFrames(2);
    EXPECT_EQ(rec.starts, 1);
    EXPECT_FALSE(rec.presented.empty());
}

TEST_F(DisplayLink, KeyWaitsAskTheDisplayForInput) {
    pc::ScheduleAt(30, [] { pc::PushKey(0x011B); });
    EXPECT_EQ(BiosReadKey(), 0x011B);
    EXPECT_GT(rec.polls, 0);
}

TEST_F(DisplayLink, SpeakerFollowsSoundAndNosound) {
    sound(650);
    EXPECT_TRUE(pc::SpeakerOn());
    EXPECT_EQ(pc::SpeakerHz(), 650u);
    delay(5);
    nosound();
    EXPECT_FALSE(pc::SpeakerOn());
    EXPECT_EQ(rec.speaker, (std::vector<unsigned>{650, 0}));
}

// A display whose boot screen is the user's own terminal.
pc::Display TerminalLikeDisplay() {
    pc::Display d = RecordingDisplay(true);
    d.showsbootscreen = false;
    return d;
}

// The boot screen faded out and in, as the viewer does at its start and its end, then the
// viewer's own screen, then the boot screen put back.
void FadeBootScreen(int frames) {
    for (int i = 0; i < frames; ++i) {
        WaitRetraceStart();
        SetDac(7, static_cast<uint8_t>(63 - i), static_cast<uint8_t>(63 - i), 0);
    }
}

// A terminal-like display on the real clock, the whole DAC black after the first retrace (the
// user's screen faded out).
void BootOnTheRealClockInBlack() {
    pc::AttachDisplay(TerminalLikeDisplay());
    pc::Settings real = VirtualSettings();
    real.virtualclock = false;
    pc::Boot(real, "vexo test");
    WaitRetraceStart();
    for (int i = 0; i < 256; ++i) SetDac(static_cast<uint8_t>(i), 0, 0, 0);
}

TEST_F(DisplayLink, ABootScreenInOtherColoursIsNotShownWhereItIsTheUsersOwn) {
    pc::AttachDisplay(TerminalLikeDisplay());
    pc::Boot(VirtualSettings(), "vexo test");
    const std::vector<uint8_t> boot(pc::VideoMemory(), pc::VideoMemory() + 4000);
    FadeBootScreen(22);
    EXPECT_EQ(rec.starts, 0) << "the colours alone change nothing the user would see";
    EXPECT_TRUE(rec.presented.empty());

    pc::VideoMemory()[2 * 80 * 5] = 'V';  // the viewer's screen
    WaitFrames(3);
    EXPECT_EQ(rec.starts, 1);
    EXPECT_EQ(rec.presented.size(), 3u);
    std::copy(boot.begin(), boot.end(), pc::VideoMemory());
    FadeBootScreen(22);
    EXPECT_EQ(rec.presented.size(), 3u) << "the boot screen back: nothing more is shown";
    pc::VideoMemory()[0] = 'W';
    WaitFrames(1);
    EXPECT_EQ(rec.presented.size(), 4u) << "until something else is on the screen";
    EXPECT_EQ(rec.starts, 1);
}

TEST_F(DisplayLink, AWindowShowsTheBootScreenFading) {
    FadeBootScreen(22);
    EXPECT_EQ(rec.starts, 1);
    EXPECT_EQ(rec.presented.size(), 21u);
}

// On the real clock the frames nobody sees pass without waiting for their retraces: the
// display is never asked to wait meanwhile. Once a frame is seen, the waits come back.
TEST_F(DisplayLink, FramesNobodySeesAreNotWaitedFor) {
    pc::AttachDisplay(TerminalLikeDisplay());
    pc::Settings real = VirtualSettings();
    real.virtualclock = false;
    pc::Boot(real, "vexo test");
    const std::vector<uint8_t> boot(pc::VideoMemory(), pc::VideoMemory() + 4000);
    const uint64_t before = pc::FrameCount();
    FadeBootScreen(30);
    EXPECT_GE(pc::FrameCount(), before + 30);
    EXPECT_EQ(rec.waits, 0);

    pc::VideoMemory()[0] = 'V';
    // A frame whose retrace real time has passed already (the test held up by a busy machine)
    // needs no wait: a second of frames to see two.
    for (int i = 0; i < 70 && rec.waits < 2; ++i) WaitFrames(1);
    EXPECT_GE(rec.waits, 2) << "the viewer's frames are paced";

    std::copy(boot.begin(), boot.end(), pc::VideoMemory());
    WaitFrames(1);  // the frame under way when the boot screen came back
    const int waits = rec.waits;
    FadeBootScreen(30);
    EXPECT_EQ(rec.waits, waits);
}

// Where the boot screen is the user's own, the display shows black from its start: frames that
// stay black after it (the palette faded out before the viewer's fade-in) are not waited for
// either. The first frame with a colour is, and from then on black frames are too (the
// fade-out at the end keeps its time).
TEST_F(DisplayLink, BlackFramesAfterTheUsersBootScreenAreNotWaitedFor) {
    BootOnTheRealClockInBlack();
    pc::VideoMemory()[2 * 80 * 5] = 'V';  // the viewer's screen, in black
    WaitFrames(10);
    EXPECT_EQ(rec.starts, 1);
    EXPECT_FALSE(rec.presented.empty());
    EXPECT_EQ(rec.waits, 0) << "black frames after a black start";

    SetDac(7, 3, 3, 3);  // the fade-in's first step
    for (int i = 0; i < 70 && rec.waits < 2; ++i) WaitFrames(1);
    EXPECT_GE(rec.waits, 2) << "the first frame with a colour is paced";

    SetDac(7, 0, 0, 0);
    const int waits = rec.waits;
    for (int i = 0; i < 70 && rec.waits < waits + 2; ++i) WaitFrames(1);
    EXPECT_GE(rec.waits, waits + 2) << "black again, once something was seen";
}

// The frames before the first one seen are not drawn; that first one already holds the
// characters of every row, and the one after it their colours too.
TEST_F(DisplayLink, TheFirstFrameSeenHoldsTheCharactersOfEveryRow) {
    pc::AttachDisplay(TerminalLikeDisplay());
    pc::Boot(VirtualSettings(), "vexo test");
    FadeBootScreen(5);
    ASSERT_TRUE(rec.presented.empty());
    std::string want(80 * 25, ' ');
    for (int row = 0; row < 25; ++row) {
        const int col = (row * 3) % 80;
        want[row * 80 + col] = static_cast<char>('A' + row);
        pc::VideoMemory()[2 * (row * 80 + col)] = static_cast<uint8_t>('A' + row);
        pc::VideoMemory()[2 * (row * 80 + col) + 1] = 0x0F;
    }
    SetDac(63, 63, 63, 63);
    pc::VideoMemory()[1] = 0x0F;  // the top left cell white on black
    WaitFrames(2);
    ASSERT_EQ(rec.presented.size(), 2u);
    for (const std::string& text : rec.rowtexts) {
        for (int row = 0; row < 25; ++row)
            EXPECT_EQ(text.substr(row * 80, 80), want.substr(row * 80, 80)) << "row " << row;
    }
    EXPECT_EQ(rec.cornerfg[1], (pc::Rgb{255, 255, 255}));
}

// Black is what the screen shows, not what the DAC holds: entries that no text colour and not
// the border reach may be lit (a fade-in's first step leaves the upper ones lit) and the frames
// are still black. One lit entry that a text colour or the border reaches ends it.
TEST_F(DisplayLink, OnlyTheColoursTextModeShowsEndTheBlackFrames) {
    struct Case {
        const char* what;
        uint8_t first, last;  // the entries lit
        bool paced;
    };
    const Case cases[] = {
        {"the entries above the text colours", 64, 255, false},
        {"entries between those the palette registers reach", 8, 19, false},
        {"entry 20, text colour 6", 20, 20, true},
        {"entry 63, text colour 15", 63, 63, true},
        {"entry 0, the background and the border", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec = Recorder{};
        BootOnTheRealClockInBlack();
        for (int i = c.first; i <= c.last; ++i) SetDac(static_cast<uint8_t>(i), 12, 8, 4);
        pc::VideoMemory()[2 * 80 * 5] = 'V';
        for (int i = 0; i < 70 && rec.waits < 2; ++i) WaitFrames(1);
        EXPECT_EQ(rec.starts, 1);
        if (c.paced) {
            EXPECT_GE(rec.waits, 2);
        } else {
            EXPECT_EQ(rec.waits, 0);
        }
        pc::Shutdown();
    }
}

using DisplayLinkDeath = DisplayLink;

TEST_F(DisplayLinkDeath, StderrWrittenWhileTheTerminalIsTakenComesOutAfterStop) {
    EXPECT_EXIT(
        {
            rec = Recorder{};
            pc::AttachDisplay(RecordingDisplay(true));
            pc::Boot(VirtualSettings(), "vexo");
            SetDac(0, 1, 2, 3);  // starts the display
            std::fprintf(stderr, "vexo: something went wrong\n");
            // Held back in a memory file while the display is up.
            char link[128] = {};
            if (readlink("/proc/self/fd/2", link, sizeof link - 1) < 0) _exit(9);
            if (std::string(link).find("memfd:vexo-stderr") == std::string::npos) _exit(10);
            std::exit(1);  // exit runs Shutdown, which stops the display and writes it out
        },
        testing::ExitedWithCode(1), "vexo: something went wrong");
}

TEST_F(DisplayLinkDeath, FatalSignalStopsTheDisplayAndRemovesTempFiles) {
    // A fixed name: the death test's child runs this body again from the start.
    const std::string name = TempDir() + "vexo-test-signal-removes";
    const char* path = name.c_str();
    int fd = open(path, O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EXIT(
        {
            pc::Display d = RecordingDisplay(true);
            d.emergencystop = [] {
                static const char msg[] = "display restored\n";
                if (write(2, msg, sizeof msg - 1) < 0) _exit(8);
            };
            pc::AttachDisplay(d);
            pc::Boot(VirtualSettings(), "vexo");
            DosRemoveAtExit(path);
            SetDac(0, 1, 2, 3);
            std::fprintf(stderr, "held back until the display was restored\n");
            raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "display restored\nheld back until");
    EXPECT_NE(access(path, F_OK), 0);
    unlink(path);
}

}  // namespace
