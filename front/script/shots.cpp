#include "front/script/shots.h"

#include <sys/stat.h>

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "front/script/frame_image.h"
#include "pc/machine.h"

namespace front {
namespace {

std::function<RgbImage()> shotsource;
std::vector<std::string> exitpaths;
std::vector<Shot> pending;  // numbered shots whose frame has not come yet
bool exitregistered = false;

// before + 'token' + after, built by appending (GCC 12 misreads the operator+ chain).
std::string Quote(std::string_view before, std::string_view token, std::string_view after) {
    std::string text;
    text.reserve(before.size() + token.size() + after.size() + 2);
    text.append(before).append(1, '\'').append(token).append(1, '\'').append(after);
    return text;
}

RgbImage CurrentPicture() {
    if (shotsource) return shotsource();
    return FrameImage(pc::LastFrame());
}

// The pictures are compressed and written by a thread of their own: a shot takes the program
// (and on the real clock the frames it paces) only the moment of copying the picture.
// Pictures waiting for the writer: a run that asks for thousands of shots waits for the disk
// instead of holding them all in memory, and a burst of a second's frames (a window's run on
// the real clock, whose pacing a wait would shift) never waits.
constexpr size_t kMostWaiting = 96;

// Where a shot may go: a new name, or a regular file that is none of the program's input
// files. A device, a named pipe, a folder or a link in its place is left as it is.
bool ShotTargetAllowed(const std::string& path, std::string* why) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return true;  // a new name (or a folder that is not)
    if (!S_ISREG(st.st_mode)) {
        *why = path + ": not a regular file; no picture is written to it";
        return false;
    }
    if (pc::IsProgramInput(st)) {
        *why = path + ": the file being viewed; no picture is written to it";
        return false;
    }
    return true;
}

struct Writer {
    std::mutex lock;
    std::condition_variable wake, room;
    std::deque<std::pair<std::string, RgbImage>> jobs;
    bool stopping = false;
    std::thread thread;

    void Run() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            wake.wait(held, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;  // stopping, all written
            auto job = std::move(jobs.front());
            jobs.pop_front();
            room.notify_one();
            held.unlock();
            std::string error;
            if (!ShotTargetAllowed(job.first, &error) || !WritePng(job.first, job.second, &error)) {
                std::fprintf(stderr, "vexo: VEXO_SHOTS: %s\n", error.c_str());
            }
            held.lock();
        }
    }
};

Writer writer;

void Write(const std::string& path) {
    RgbImage picture = CurrentPicture();
    std::unique_lock<std::mutex> held(writer.lock);
    if (!writer.thread.joinable()) {
        writer.stopping = false;
        writer.thread = std::thread([] { writer.Run(); });
    }
    writer.room.wait(held, [] { return writer.jobs.size() < kMostWaiting; });
    writer.jobs.emplace_back(path, std::move(picture));
    writer.wake.notify_one();
}

// Waits until every picture asked for is written.
void FinishWriting() {
    {
        std::lock_guard<std::mutex> held(writer.lock);
        if (!writer.thread.joinable()) return;
        writer.stopping = true;
        writer.wake.notify_one();
    }
    writer.thread.join();
}

}  // namespace

std::optional<std::vector<Shot>> ParseShots(std::string_view text, std::string* error) {
    std::vector<Shot> shots;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(pos, end - pos);
        pos = end + 1;
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        if (item.empty()) continue;
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == item.size()) {
            if (error) *error = Quote("", item, " is not FRAME:PATH");
            return std::nullopt;
        }
        std::string_view when = item.substr(0, colon);
        Shot shot{.path = std::string(item.substr(colon + 1))};
        if (when != "exit") {
            uint64_t n = 0;
            auto [at, ec] = std::from_chars(when.data(), when.data() + when.size(), n);
            if (ec != std::errc() || at != when.data() + when.size()) {
                if (error) *error = Quote("", when, " is neither a frame number nor exit");
                return std::nullopt;
            }
            shot.frame = n;
        }
        shots.push_back(std::move(shot));
    }
    return shots;
}

void SetShotSource(std::function<RgbImage()> source) {
    shotsource = std::move(source);
}

void ArmShots(const std::vector<Shot>& shots) {
    exitpaths.clear();
    pending.clear();
    for (const Shot& shot : shots) {
        if (shot.frame) {
            pending.push_back(shot);
            pc::ScheduleAt(*shot.frame, [shot] {
                std::erase(pending, shot);
                Write(shot.path);
            });
        } else {
            exitpaths.push_back(shot.path);
        }
    }
    if (!shots.empty() && !exitregistered) {
        exitregistered = true;
        std::atexit(WriteExitShots);
    }
}

bool ShotsArmed() {
    return !exitpaths.empty() || !pending.empty();
}

void WriteExitShots() {
    std::vector<std::string> paths;
    paths.swap(exitpaths);
    for (const std::string& path : paths) Write(path);
    FinishWriting();
    for (const Shot& shot : pending) {
        std::fprintf(stderr, "vexo: VEXO_SHOTS: the run ended before frame %llu; %s not written\n",
                     static_cast<unsigned long long>(*shot.frame), shot.path.c_str());
    }
    pending.clear();
}

}  // namespace front
