// What a picture costs the terminal display: encode time and bytes per frame for the kitty
// graphics protocol (our PNG through shared memory, and sent along) and for sixel, each of our
// own encoders beside library ones: for sixel libsixel given the frame's own palette, and
// chafa, which finds a palette of its own; for kitty zlib at its fastest level on the RGB
// pixels, libpng writing the same palette PNG as ours with zlib's run-length strategy, and
// chafa. At scales 1 and 2, on three frames the viewer shows: its first page, the title screen
// with its copper bar, a frame of the start-up fade. The frames come from the viewer itself,
// run headless on the virtual clock in a child. On a busy machine, compare in one run:
//   bench_terminal_pictures --benchmark_repetitions=5 --benchmark_enable_random_interleaving
#include <benchmark/benchmark.h>
#include <chafa.h>
#include <png.h>
#include <sixel.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/vexo_main.h"
#include "front/display_settings.h"
#include "front/headless/headless.h"
#include "front/picture/kitty.h"
#include "front/picture/layout.h"
#include "front/picture/sixel.h"
#include "pc/display.h"
#include "pc/machine.h"

namespace {

constexpr int W = pc::kFrameWidth, H = pc::kFrameHeight;

// ---- The frames, from the viewer run headless in a child ------------------------------------

struct SharedFrame {
    pc::Rgb border;
    pc::Rgb pixels[W * H];
};

SharedFrame* shared = nullptr;  // the child's frames, in memory shared with it
uint64_t wanted = 0;
uint16_t endkey = 0;

int CapturingVexo(int argc, char** argv) {
    pc::OnFrame([](const pc::Frame& frame) {
        if (frame.number != wanted || frame.pixels.size() != static_cast<size_t>(W) * H) return;
        shared->border = frame.border;
        std::memcpy(shared->pixels, frame.pixels.data(), sizeof shared->pixels);
    });
    pc::ScheduleAt(wanted + 1, [] { pc::PushKey(endkey); });
    return VexoMain(argc, argv);
}

// Frame `number` of the viewer on file (none: the title screen), ended by key after it.
pc::Frame ViewerFrame(const char* file, uint64_t number, uint16_t key) {
    void* memory = mmap(nullptr, sizeof(SharedFrame), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) std::abort();
    shared = static_cast<SharedFrame*>(memory);
    const pid_t pid = fork();
    if (pid == 0) {
        wanted = number;
        endkey = key;
        const pc::Settings settings =
            front::MachineSettingsFor(pc::SettingsFromEnvironment(), front::DisplayKind::Headless,
                                      front::DisplaySettingsFromEnvironment());
        pc::AttachDisplay(front::HeadlessDisplay(settings));
        char name[] = "vexo";
        std::string path = file ? file : "";
        char* args[] = {name, file ? path.data() : nullptr, nullptr};
        _exit(pc::Run(settings, file ? 2 : 1, args, CapturingVexo));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    pc::Frame frame;
    frame.border = shared->border;
    frame.pixels.assign(shared->pixels, shared->pixels + W * H);
    munmap(memory, sizeof(SharedFrame));
    return frame;
}

std::string TextFile() {
    static std::string path;
    if (!path.empty()) return path;
    char name[] = "/tmp/vexo-bench-pictures-XXXXXX";
    const int fd = mkstemp(name);
    std::string text;
    for (int i = 1; i <= 200; ++i) {
        text += "Line " + std::to_string(i) +
                " of a text that fills the screen with letters of every kind, as prose does.\n";
    }
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::abort();
    }
    close(fd);
    path = name;
    return path;
}

enum Kind { kViewer, kTitle, kFade };

const pc::Frame& FrameOf(int kind) {
    static std::map<int, pc::Frame> frames;
    auto it = frames.find(kind);
    if (it != frames.end()) return it->second;
    const std::string file = TextFile();
    pc::Frame frame = kind == kViewer  ? ViewerFrame(file.c_str(), 200, 0x011B)
                      : kind == kTitle ? ViewerFrame(nullptr, 520, 0x2D78)
                                       : ViewerFrame(file.c_str(), 36, 0x011B);
    return frames.emplace(kind, std::move(frame)).first->second;
}

const char* KindName(int kind) {
    return kind == kViewer ? "viewer" : kind == kTitle ? "title" : "fade";
}

// The picture at a whole scale on a text area just large enough, in cells of 10 × 20.
front::PictureLayout LayoutAt(int scale) {
    const int cols = (W * scale + 9) / 10, rows = (H * scale + 19) / 20;
    return front::LayOutPicture(cols * 10, rows * 20, cols, rows);
}

void Label(benchmark::State& st) {
    st.SetLabel(std::string(KindName(static_cast<int>(st.range(0)))) + " at scale " +
                std::to_string(st.range(1)));
}

// ---- Sixel --------------------------------------------------------------------------------------

void BM_SixelOwn(benchmark::State& st) {
    const pc::Frame& frame = FrameOf(static_cast<int>(st.range(0)));
    const front::PictureLayout l = LayoutAt(static_cast<int>(st.range(1)));
    const front::PictureCanvas canvas =
        front::CanvasFor(l, 0, 0, l.left + l.width, l.top + l.height);
    front::SixelEncoder encoder;
    std::string out;
    for (auto _ : st) {
        out.clear();
        front::SixelPicture(&encoder, canvas, frame, &out);
        benchmark::DoNotOptimize(out.data());
    }
    st.counters["bytes"] = static_cast<double>(out.size());
    Label(st);
}

// The frame's own colours as a palette and the canvas as indices into it: what a library
// encoder is given so that it keeps the colours exact and does not dither.
struct Indexed {
    std::vector<unsigned char> palette;  // r, g, b
    std::vector<unsigned char> pixels;
};

void IndexCanvas(const front::PictureCanvas& canvas, const pc::Frame& frame, Indexed* out) {
    std::vector<uint8_t> rgb;
    front::PaintCanvas(canvas, frame, &rgb);
    std::map<uint32_t, unsigned char> index;
    out->palette.clear();
    out->pixels.resize(rgb.size() / 3);
    uint32_t last = ~0u;
    unsigned char lastindex = 0;
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const uint32_t c =
            uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        if (c != last) {
            auto [it, added] = index.emplace(c, static_cast<unsigned char>(index.size()));
            if (added)
                out->palette.insert(out->palette.end(),
                                    {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
            last = c;
            lastindex = it->second;
        }
        out->pixels[i] = lastindex;
    }
}

int AppendSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return size;
}

void BM_SixelLibsixel(benchmark::State& st) {
    const pc::Frame& frame = FrameOf(static_cast<int>(st.range(0)));
    const front::PictureLayout l = LayoutAt(static_cast<int>(st.range(1)));
    const front::PictureCanvas canvas =
        front::CanvasFor(l, 0, 0, l.left + l.width, l.top + l.height);
    std::string out;
    sixel_output_t* output = nullptr;
    sixel_output_new(&output, AppendSixel, &out, nullptr);
    sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_FAST);
    Indexed indexed;
    for (auto _ : st) {
        out.clear();
        IndexCanvas(canvas, frame, &indexed);
        const int colours = static_cast<int>(indexed.palette.size() / 3);
        sixel_dither_t* dither = nullptr;
        sixel_dither_new(&dither, colours, nullptr);
        sixel_dither_set_palette(dither, indexed.palette.data());
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
        sixel_encode(indexed.pixels.data(), canvas.width, canvas.height, 8, dither, output);
        sixel_dither_unref(dither);
        benchmark::DoNotOptimize(out.data());
    }
    sixel_output_unref(output);
    st.counters["bytes"] = static_cast<double>(out.size());
    Label(st);
}

// chafa draws into a canvas of cells from the pixels it is given (it finds its own palette).
void Chafa(benchmark::State& st, ChafaPixelMode mode) {
    const pc::Frame& frame = FrameOf(static_cast<int>(st.range(0)));
    const front::PictureLayout l = LayoutAt(static_cast<int>(st.range(1)));
    const front::PictureCanvas canvas = front::CanvasFor(l, l.left, l.top, l.width, l.height);
    std::vector<uint8_t> rgb;
    front::PaintCanvas(canvas, frame, &rgb);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, mode);
    chafa_canvas_config_set_cell_geometry(config, 10, 20);
    chafa_canvas_config_set_geometry(config, canvas.width / 10, canvas.height / 20);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaTermDb* db = chafa_term_db_get_default();
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(db);
    size_t bytes = 0;
    for (auto _ : st) {
        ChafaCanvas* c = chafa_canvas_new(config);
        chafa_canvas_draw_all_pixels(c, CHAFA_PIXEL_RGB8, rgb.data(), canvas.width, canvas.height,
                                     canvas.width * 3);
        GString* text = chafa_canvas_print(c, info);
        bytes = text->len;
        g_string_free(text, TRUE);
        chafa_canvas_unref(c);
    }
    chafa_term_info_unref(info);
    chafa_canvas_config_unref(config);
    st.counters["bytes"] = static_cast<double>(bytes);
    Label(st);
}

void BM_SixelChafa(benchmark::State& st) {
    Chafa(st, CHAFA_PIXEL_MODE_SIXELS);
}

// ---- Kitty --------------------------------------------------------------------------------------

void Kitty(benchmark::State& st, front::KittyMedium medium) {
    const pc::Frame& frame = FrameOf(static_cast<int>(st.range(0)));
    const front::PictureLayout l = LayoutAt(static_cast<int>(st.range(1)));
    const front::PictureCanvas canvas = front::CanvasFor(l, l.left, l.top, l.width, l.height);
    front::KittyEncoder encoder;
    encoder.medium = medium;
    std::string out;
    for (auto _ : st) {
        out.clear();
        front::KittyPicture(&encoder, l, canvas, frame, &out);
        benchmark::DoNotOptimize(out.data());
    }
    front::FreeKittyEncoder(&encoder);
    st.counters["bytes"] = static_cast<double>(out.size());
    st.counters["pixelbytes"] = static_cast<double>(canvas.width) * canvas.height * 3;
    Label(st);
}

void BM_KittySharedMemory(benchmark::State& st) {
    Kitty(st, front::KittyMedium::SharedMemory);
}
void BM_KittySentAlong(benchmark::State& st) {
    Kitty(st, front::KittyMedium::Direct);
}
void BM_KittyChafa(benchmark::State& st) {
    Chafa(st, CHAFA_PIXEL_MODE_KITTY);
}

// The library ways to the same picture, the encoding alone (the base64 and the commands are
// the same for all).
void BM_KittyZlibRgb(benchmark::State& st) {
    const pc::Frame& frame = FrameOf(static_cast<int>(st.range(0)));
    const front::PictureLayout l = LayoutAt(static_cast<int>(st.range(1)));
    const front::PictureCanvas canvas = front::CanvasFor(l, l.left, l.top, l.width, l.height);
    std::vector<uint8_t> rgb, packed;
    z_stream z{};
    deflateInit(&z, 1);
    for (auto _ : st) {
        front::PaintCanvas(canvas, frame, &rgb);
        deflateReset(&z);
        packed.resize(deflateBound(&z, rgb.size()));
        z.next_in = rgb.data();
        z.avail_in = static_cast<uInt>(rgb.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
        packed.resize(packed.size() - z.avail_out);
    }
    deflateEnd(&z);
    st.counters["bytes"] = static_cast<double>(packed.size());
    Label(st);
}

void AppendPng(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void BM_KittyLibpng(benchmark::State& st) {
    const pc::Frame& frame = FrameOf(static_cast<int>(st.range(0)));
    const front::PictureLayout l = LayoutAt(static_cast<int>(st.range(1)));
    const front::PictureCanvas canvas = front::CanvasFor(l, l.left, l.top, l.width, l.height);
    Indexed indexed;
    std::vector<uint8_t> out;
    for (auto _ : st) {
        out.clear();
        IndexCanvas(canvas, frame, &indexed);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, AppendPng, nullptr);
        png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width),
                     static_cast<png_uint_32>(canvas.height), 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, reinterpret_cast<png_colorp>(indexed.palette.data()),
                     static_cast<int>(indexed.palette.size() / 3));
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_write_info(png, info);
        for (int y = 0; y < canvas.height; ++y) {
            png_write_row(png, indexed.pixels.data() + static_cast<size_t>(y) * canvas.width);
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
    }
    st.counters["bytes"] = static_cast<double>(out.size());
    Label(st);
}

void Frames(benchmark::internal::Benchmark* b) {
    b->ArgNames({"frame", "scale"});
    for (int kind : {kViewer, kTitle, kFade}) {
        for (int scale : {1, 2}) b->Args({kind, scale});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SixelOwn)->Apply(Frames);
BENCHMARK(BM_SixelLibsixel)->Apply(Frames);
BENCHMARK(BM_SixelChafa)->Apply(Frames);
BENCHMARK(BM_KittySharedMemory)->Apply(Frames);
BENCHMARK(BM_KittySentAlong)->Apply(Frames);
BENCHMARK(BM_KittyZlibRgb)->Apply(Frames);
BENCHMARK(BM_KittyLibpng)->Apply(Frames);
BENCHMARK(BM_KittyChafa)->Apply(Frames);

}  // namespace

BENCHMARK_MAIN();
