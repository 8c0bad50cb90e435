// Whether a file's text is UTF-8, told from the first piece of it beyond plain ASCII.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filemem/block_record.h"

// UTF-8 when the piece is valid UTF-8 holding at least one character beyond ASCII (plain ASCII
// reads the same either way), else code page 437. A character that the end of the piece cuts
// short counts as valid unless the piece is the whole file (last).
TextEncoding DetectEncoding(const uint8_t* piece, size_t n, bool last);
// Whether the piece holds a byte of 0x80 or more. A file memory asked to detect the reading
// decides on the first piece that does: until then the text reads the same either way.
bool HoldsBeyondAscii(const uint8_t* piece, size_t n);
