// screen_image.cpp - the screen image file onto the text screen and back;
// see screen_image.h.
#include "screen_image.h"

#include <algorithm>
#include <cstdint>

#include "failure.h"

namespace paragon::platform {

namespace {

constexpr int SCREEN_CELLS = TextScreen::ROWS * TextScreen::COLS;
constexpr int SCREEN_BYTES = 2 * SCREEN_CELLS;
// What the PC saved for a whole text screen: the colour adapter's screen
// memory at segment B800, offset 0.
constexpr std::uint16_t SCREEN_SEGMENT = 0xB800;

std::uint8_t byteAt(std::string_view data, std::size_t i) { return static_cast<std::uint8_t>(data[i]); }

void putWord(std::string& out, std::uint16_t word) {
    out.push_back(static_cast<char>(word & 0xFF));
    out.push_back(static_cast<char>(word >> 8));
}

}  // namespace

void applyScreenImage(std::string_view image, TextScreen& screen) {
    // A file that is not a screen image is unreadable data to the program.
    // The trap treats every failure alike (one beep), so the number only has
    // to be truthful: a device input/output error is what the PC gave for
    // data it could not use.
    if (image.size() < static_cast<std::size_t>(SCREEN_IMAGE_HEADER))
        throw Failure(DEVICE_IO_ERROR, "the screen image is too short for its header");
    if (byteAt(image, 0) != SCREEN_IMAGE_MARKER)
        throw Failure(DEVICE_IO_ERROR, "the file is not a screen image (no marker 253)");
    const std::size_t announced = byteAt(image, 5) | (static_cast<std::size_t>(byteAt(image, 6)) << 8);
    const std::size_t present = image.size() - SCREEN_IMAGE_HEADER;
    // Whole cells only, announced and present, and never past the screen.
    const std::size_t cells = std::min({announced / 2, present / 2, static_cast<std::size_t>(SCREEN_CELLS)});
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t at = SCREEN_IMAGE_HEADER + 2 * i;
        const int row = static_cast<int>(i) / TextScreen::COLS + 1;
        const int col = static_cast<int>(i) % TextScreen::COLS + 1;
        screen.setCell(row, col, Cell{byteAt(image, at), byteAt(image, at + 1)});
    }
}

void loadScreenImage(FileSystem& files, const std::string& path, TextScreen& screen) {
    std::unique_ptr<InputFile> in = files.openForReading(path);
    // More than a header and a whole screen is never used, so an endless
    // file (a device, a pipe) is read no further than that.
    std::string image;
    image.reserve(SCREEN_IMAGE_HEADER + SCREEN_BYTES);
    while (image.size() < static_cast<std::size_t>(SCREEN_IMAGE_HEADER + SCREEN_BYTES)) {
        int b = in->get();
        if (b < 0) break;
        image.push_back(static_cast<char>(b));
    }
    in.reset();
    applyScreenImage(image, screen);
}

std::string makeScreenImage(const TextScreen& screen) {
    std::string out;
    out.reserve(SCREEN_IMAGE_HEADER + SCREEN_BYTES);
    out.push_back(static_cast<char>(SCREEN_IMAGE_MARKER));
    putWord(out, SCREEN_SEGMENT);
    putWord(out, 0);
    putWord(out, SCREEN_BYTES);
    for (int row = 1; row <= TextScreen::ROWS; ++row) {
        for (int col = 1; col <= TextScreen::COLS; ++col) {
            Cell c = screen.cell(row, col);
            out.push_back(static_cast<char>(c.ch));
            out.push_back(static_cast<char>(c.attr));
        }
    }
    return out;
}

}  // namespace paragon::platform
