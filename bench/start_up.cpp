// How soon the first page of a large file is in video memory after the program is started: the
// time from exec to the first frame at whose retrace the view's part of video memory holds the
// file's first line, on the headless display with its virtual clock (where a fade costs only
// the drawing of its frames). Each run is a new process (this program again, in its child
// mode), with big.txt in the page cache, or dropped from it first (the disk then reads what the
// start-up needs).
//   bench_start_up [benchmark flags]
//   bench_start_up --child FD FILE FIRST   one run: writes to FD the times at which the viewer's
//                                          code began and video memory held FIRST
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "driver/vexo_main.h"
#include "front/display_settings.h"
#include "front/headless/headless.h"
#include "pc/display.h"
#include "pc/machine.h"

namespace {

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

std::string BigFile() {
    const char* file = std::getenv("VEXO_BENCH_FILE");
    if (file) return file;
    const char* dir = std::getenv("VEXO_BENCH_DIR");
    return std::string(dir ? dir : "/tmp/vexo-bench-files") + "/big.txt";
}

// ---- The child: the viewer itself, watched frame by frame.

int resultfd = -1;
int64_t mainstart = 0;
std::string firstline;

// Whether the view's part of video memory (from byte 16000, a row every 320 bytes) begins with
// the file's first line.
bool FirstLineInVideoMemory() {
    const uint8_t* row = pc::VideoMemory() + 16000;
    for (size_t k = 0; k < firstline.size(); ++k)
        if (row[2 * k] != static_cast<uint8_t>(firstline[k])) return false;
    return true;
}

int WatchedVexo(int argc, char** argv) {
    mainstart = MonotonicNs();
    pc::OnFrame([](const pc::Frame&) {
        if (!FirstLineInVideoMemory()) return;
        const int64_t times[2] = {mainstart, MonotonicNs()};
        const bool written = write(resultfd, times, sizeof times) == sizeof times;
        _exit(written ? 0 : 1);
    });
    return VexoMain(argc, argv);
}

int Child(char** argv) {
    resultfd = std::atoi(argv[2]);
    firstline = argv[4];
    const pc::Settings settings =
        front::MachineSettingsFor(pc::SettingsFromEnvironment(), front::DisplayKind::Headless,
                                  front::DisplaySettingsFromEnvironment());
    pc::AttachDisplay(front::HeadlessDisplay(settings));
    char name[] = "vexo";
    char* args[] = {name, argv[3], nullptr};
    return pc::Run(settings, 2, args, WatchedVexo);
}

// ---- The parent: one process per iteration.

std::string selfpath;

// The first characters of the file's first line, as the top row shows them.
std::string FirstLine(const std::string& path) {
    std::string line;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; line.size() < 40 && (c = std::fgetc(f)) != EOF && c >= 0x20 && c < 0x7F;)
            line += static_cast<char>(c);
        std::fclose(f);
    }
    return line;
}

// Drops the file's pages from the page cache: the next run reads it from the disk.
bool DropFromCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    close(fd);
    return ok;
}

// Reads the whole file, so that what runs after this finds it in the page cache again.
void WarmCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::vector<char> buf(1 << 20);
    while (read(fd, buf.data(), buf.size()) > 0) {
    }
    close(fd);
}

// One run: the seconds from the exec to the viewer's code and to the first page; false when
// the child showed no first page.
bool RunOnce(const std::string& path, const std::string& first, double* tomain, double* topage) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    const int64_t start = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execl(selfpath.c_str(), selfpath.c_str(), "--child", fd.c_str(), path.c_str(),
              first.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    int64_t times[2] = {0, 0};
    const bool got = read(fds[0], times, sizeof times) == sizeof times;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got) return false;
    *tomain = static_cast<double>(times[0] - start) / 1e9;
    *topage = static_cast<double>(times[1] - start) / 1e9;
    return true;
}

// arg: 1 drops the file from the page cache before each run.
void BM_FirstPage(benchmark::State& st) {
    const bool cold = st.range(0) != 0;
    const std::string path = BigFile();
    const std::string first = FirstLine(path);
    if (first.empty()) {
        st.SkipWithError(("no text in " + path + " (bench/run writes it)").c_str());
        return;
    }
    double tomain = 0, topage = 0, mainsum = 0;
    for (auto _ : st) {
        if (cold && !DropFromCache(path)) {
            st.SkipWithError("cannot drop the file from the page cache");
            break;
        }
        if (!RunOnce(path, first, &tomain, &topage)) {
            st.SkipWithError("the viewer showed no first page");
            break;
        }
        st.SetIterationTime(topage);
        mainsum += tomain;
    }
    if (cold) WarmCache(path);
    st.counters["to_viewer_code_ms"] =
        benchmark::Counter(mainsum * 1e3 / static_cast<double>(st.iterations()));
    st.SetLabel(cold ? "file not in the page cache" : "file in the page cache");
}
BENCHMARK(BM_FirstPage)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return Child(argv);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    selfpath = n > 0 ? std::string(self, static_cast<size_t>(n)) : argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
