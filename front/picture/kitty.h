// The kitty graphics protocol: the picture sent as one image under one id and placement, each
// frame replacing the one before in place, so that nothing flickers or scrolls. The picture
// goes as a PNG (front/picture_png.h): locally through a shared-memory object that the
// terminal reads and removes, otherwise along with the command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "front/picture/layout.h"
#include "front/picture/png.h"
#include "pc/machine.h"

namespace front {

std::string Base64(std::string_view bytes);

enum class KittyMedium { Direct, SharedMemory };

// A name of a shared-memory object of this process: "/vexo-PID-" and 16 random hex digits.
constexpr size_t kSharedNameSize = 40;

// A new shared-memory object (read and write for this user only) under a name nobody can take
// first or foresee, made exclusively, never one that was there before: its descriptor, its name
// in name; -1 when none could be made.
int CreateSharedObject(char (&name)[kSharedNameSize]);

struct KittyEncoder {
    KittyMedium medium = KittyMedium::Direct;
    PicturePng encoder;
    std::vector<uint8_t> png;  // the picture
    // The shared-memory objects made last; the oldest is removed when its slot comes round
    // again (the terminal has read it long before, or never will).
    static constexpr int kSlots = 8;
    char names[kSlots][kSharedNameSize]{};
    unsigned serial = 0;
};

// Where a canvas goes within the picture shown, in its pixels; row -1: a new picture.
struct KittyEdit {
    int column = 0, row = -1;
};

// Appends the commands that show the frame's picture as laid out; the cursor is left where it
// was. With an edit the canvas is a rectangle of the picture from that corner, written into the
// picture shown (the part that changed). False when no shared-memory object could be made (the
// caller may go on sending along).
bool KittyPicture(KittyEncoder* encoder, const PictureLayout& layout, const PictureCanvas& canvas,
                  const pc::Frame& frame, std::string* out, KittyEdit edit = {});

// Removes every shared-memory object the encoder made that is still there. Async-signal-safe.
void RemoveKittyObjects(KittyEncoder* encoder);
void FreeKittyEncoder(KittyEncoder* encoder);

// The command that deletes the picture and frees it.
const char* KittyDeleteSequence();

}  // namespace front
