// screen_image.h - the main screen's background picture, loaded from a
// screen image file onto the text screen.
//
// File layout (little-endian): byte 0 the marker 253; bytes 1-2 and 3-4 a
// segment and an offset, ignored; bytes 5-6 the length L of the data; then
// L bytes of screen cells, row by row from row 1, column 1, each a code page
// 437 character and its attribute. Only whole cells that are both announced
// by L and present in the file are copied, and never more than the 2000
// cells of the screen, whatever L and the file size say.
#pragma once

#include <string>
#include <string_view>

#include "files.h"
#include "screen.h"

namespace paragon::platform {

inline constexpr unsigned char SCREEN_IMAGE_MARKER = 253;
inline constexpr int SCREEN_IMAGE_HEADER = 7;

// Copies the cells of an image held in memory; throws Failure when the header
// is short or the marker is not 253 (the screen is then left as it was).
void applyScreenImage(std::string_view image, TextScreen& screen);

// Reads the file and applies it; a missing file is a Failure as well.
void loadScreenImage(FileSystem& files, const std::string& path, TextScreen& screen);

// The 7-byte header and cells for a whole screen (the build's image tool and tests).
std::string makeScreenImage(const TextScreen& screen);

}  // namespace paragon::platform
