// screen_image.cpp - fuzz target: the screen image loader over an image of
// whatever bytes the fuzzer gives, both from memory and through the file
// reader.
//
// What must hold for any image: a short header or a wrong marker fails
// with the screen unchanged; otherwise exactly the whole cells announced by
// the length and present in the image, never more than 2000, are copied in
// order from row 1, column 1, every other cell stays as it was, and the
// cursor and the current colour do not move. The screen sits in a heap
// block of its own size, so a write past the grid that also passes the
// object's end is a sanitizer report; one that stays inside the object
// shows as a changed cursor or colour.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/screen_image.h"

namespace {

using namespace paragon;
using platform::TextScreen;

class BufferFile : public platform::InputFile {
public:
    explicit BufferFile(std::string_view bytes) : bytes_(bytes) {}
    int get() override {
        if (next_ == bytes_.size()) return -1;
        return static_cast<unsigned char>(bytes_[next_++]);
    }

private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};

// One file, whatever its name.
class OneFile : public platform::FileSystem {
public:
    explicit OneFile(std::string_view bytes) : bytes_(bytes) {}
    std::unique_ptr<platform::InputFile> openForReading(const std::string&) override {
        return std::make_unique<BufferFile>(bytes_);
    }
    std::unique_ptr<platform::OutputFile> openForReplacing(const std::string& path) override {
        throw platform::Failure(platform::PERMISSION_DENIED, "fuzz: the image is never written: " + path);
    }
    std::string pathInDirectory(const std::string& directory, const std::string& name) override {
        return directory + "/" + name;
    }

private:
    std::string_view bytes_;
};

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "screen image fuzz: %s\n", what);
        std::abort();
    }
}

// A screen whose every cell, the cursor and the colour are known.
std::unique_ptr<TextScreen> patternScreen() {
    auto screen = std::make_unique<TextScreen>();
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        for (int c = 1; c <= TextScreen::COLS; ++c)
            screen->setCell(r, c,
                            platform::Cell{static_cast<std::uint8_t>(r * 7 + c), static_cast<std::uint8_t>(r + c * 3)});
    screen->setColour(14, 1);
    screen->locate(13, 41);
    return screen;
}

void check(std::string_view image, const TextScreen& screen, bool failed) {
    const auto pattern = patternScreen();
    require(screen.cursorRow() == 13 && screen.cursorCol() == 41, "the cursor moved");
    require(screen.foreground() == 14 && screen.background() == 1, "the colour changed");

    const bool good = image.size() >= platform::SCREEN_IMAGE_HEADER &&
                      static_cast<unsigned char>(image[0]) == platform::SCREEN_IMAGE_MARKER;
    require(failed == !good, good ? "a good header failed" : "a bad header was accepted");

    std::size_t cells = 0;
    if (good) {
        const std::size_t announced =
            static_cast<unsigned char>(image[5]) | static_cast<std::size_t>(static_cast<unsigned char>(image[6])) << 8;
        const std::size_t present = image.size() - platform::SCREEN_IMAGE_HEADER;
        cells = std::min({announced / 2, present / 2, std::size_t{TextScreen::ROWS * TextScreen::COLS}});
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(TextScreen::ROWS * TextScreen::COLS); ++i) {
        const int r = static_cast<int>(i / TextScreen::COLS) + 1;
        const int c = static_cast<int>(i % TextScreen::COLS) + 1;
        const platform::Cell want = i < cells ? platform::Cell{static_cast<std::uint8_t>(image[7 + 2 * i]),
                                                               static_cast<std::uint8_t>(image[8 + 2 * i])}
                                              : pattern->cell(r, c);
        require(screen.cell(r, c) == want,
                i < cells ? "a cell not copied from the image" : "a cell beyond the image changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    {
        auto screen = patternScreen();
        bool failed = false;
        try {
            platform::applyScreenImage(image, *screen);
        } catch (const platform::Failure&) {
            failed = true;
        }
        check(image, *screen, failed);
    }
    {
        auto screen = patternScreen();
        OneFile files(image);
        bool failed = false;
        try {
            platform::loadScreenImage(files, "paragon.bsv", *screen);
        } catch (const platform::Failure&) {
            failed = true;
        }
        check(image, *screen, failed);
    }
    return 0;
}
