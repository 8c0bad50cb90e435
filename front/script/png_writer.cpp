/*
 * Writes and reads RGB pictures through libpng's simplified interface, with the calls taken from
 * Png. Both directions prepare a png_image, run the calls and on failure return false with the
 * path before the reason.
 */
#include "front/script/png_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/script/png_calls.h"

namespace front {

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // The cast makes the product a size_t before it can overflow an int; 736 × 416 needs 918528
    // bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
        return fail("the picture has no pixels or the wrong number of them");
    }
    std::string unloaded;
    const PngCalls* lib = Png(&unloaded);
    if (lib == nullptr) return fail(unloaded);
    png_image png;
    // libpng expects a zeroed structure with its version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // A temporary name of its own beside the picture, made new (never a file already there).
    std::string temporary = path + ".XXXXXX";
    // Replaces the X's in place, so temporary holds the real name from here on.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        // Kept before close and remove, which may change errno.
        const std::string why = std::strerror(errno);
        close(fd);
        std::remove(temporary.c_str());
        return fail(why);
    }
    const bool written = lib->write_to_stdio(&png, out, 0, image.rgb.data(), 0, nullptr);
    // Closing flushes the last bytes, so a full disk may show only here. It is done after a failed
    // write too, to release the file.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::string why = written ? std::strerror(errno) : png.message;
        lib->free(&png);
        std::remove(temporary.c_str());
        return fail(why);
    }
    // mkostemp makes it for its owner alone; a picture is as readable as any new file.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.c_str(), 0666 & ~mask);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        std::remove(temporary.c_str());
        return fail(why);
    }
    return true;
}

bool ReadPng(const std::string& path, RgbImage* image, std::string* error) {
    std::string unloaded;
    const PngCalls* lib = Png(&unloaded);
    if (lib == nullptr) {
        if (error) *error = path + ": " + unloaded;
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!lib->begin_read_from_file(&png, path.c_str())) {
        if (error) *error = path + ": " + png.message;
        lib->free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    // From here the caller's image is overwritten, even if reading the pixels then fails.
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    // The size follows from the format, which must be set before. Without a background colour
    // libpng blends transparent pixels onto the buffer, so the zeros make them black.
    image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!lib->finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
        if (error) *error = path + ": " + png.message;
        lib->free(&png);
        return false;
    }
    return true;
}

}  // namespace front
