// Bad screen image files on the real disk: whatever is found under the
// image's name, the loader copies at most the whole cells the file both
// announces and holds, never writes outside the grid, and otherwise fails
// with a Failure the main error trap can take, leaving the screen as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/screen_image.h"
#include "support/temp_dir.h"

namespace paragon {
namespace {

using platform::Cell;
using platform::TextScreen;
namespace fs = std::filesystem;

constexpr int SCREEN_CELLS = TextScreen::ROWS * TextScreen::COLS;

// The length is in bytes, not cells, low byte first: 4000 is 0x0FA0, stored as A0 then 0F. Only 0
// to 65535 fits; higher bits are dropped.
std::string header(int announced, unsigned char marker = platform::SCREEN_IMAGE_MARKER) {
    std::string h(7, '\0');
    h[0] = static_cast<char>(marker);
    h[1] = 0x00;
    h[2] = static_cast<char>(0xB8);
    h[5] = static_cast<char>(announced & 0xFF);
    h[6] = static_cast<char>((announced >> 8) & 0xFF);
    return h;
}

// Cells whose character and colour tell their place: ('a' + i % 26, i % 256).
std::string cells(int count) {
    // Cell 30 is 'e' with colour 30. The pair first repeats after 3328 cells, more than a screen
    // holds, so a cell copied to the wrong place shows up.
    std::string out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<char>('a' + i % 26));
        out.push_back(static_cast<char>(i % 256));
    }
    return out;
}

// '#' is never a character that cells() makes, so an untouched cell cannot pass for a copied one.
// The row number as colour also shows up rows that were moved.
void fillPattern(TextScreen& screen) {
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        for (int c = 1; c <= TextScreen::COLS; ++c)
            screen.setCell(r, c, Cell{static_cast<std::uint8_t>('#'), static_cast<std::uint8_t>(r)});
    // The test reads these colours and this cursor position back after each load, successful or
    // not.
    screen.setColour(14, 1);
    screen.locate(12, 30);
}

// copied also decides whether a Failure is expected: 0 is a load that succeeds and changes no
// cell, -1 one that must throw.
struct ImageCase {
    std::string name;
    std::function<void(const std::string& path)> make;  // puts something under the path
    int copied;                                         // cells expected from the file; -1: the load fails
    int failureNumber = 0;                              // when it fails, the number, if one is certain (0: any)
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// Captured by value, because the argument is gone by the time the case is run.
auto file(std::string bytes) {
    return [bytes](const std::string& path) { writeFile(path, bytes); };
}

class BadScreenImage : public ::testing::Test {
protected:
    test::TempDir dir_{"fault-image"};
};

TEST_F(BadScreenImage, EveryFileGivesItsCellsOrACleanFailure) {
    std::mt19937 random(20261222);
    // 6000 bytes leave 5993 after the header: 2996 whole cells and one odd byte, more than the
    // screen takes.
    std::string noise(6000, '\0');
    for (char& b : noise) b = static_cast<char>(random());
    std::string noiseWithMarker = noise;
    noiseWithMarker[0] = static_cast<char>(platform::SCREEN_IMAGE_MARKER);
    // The smallest of three limits: cells announced, cells held and cells on the screen. The casts
    // to unsigned char matter where char is signed, as a byte above 127 would otherwise turn
    // negative and spoil the sum.
    const int noiseCells = std::min(
        {(static_cast<unsigned char>(noiseWithMarker[5]) | static_cast<unsigned char>(noiseWithMarker[6]) << 8) / 2,
         (6000 - 7) / 2, SCREEN_CELLS});

    // An announced length is halved and rounded down: 7 bytes give 3 cells, and 65535 give 32767,
    // cut to 2000 by the screen. The pipe and /dev/zero check that the loader neither waits for a
    // writer nor reads without end. The link loop names itself by its bare file name, which
    // resolves in its own directory.
    const std::vector<ImageCase> cases = {
        {"whole screen", file(header(4000) + cells(2000)), 2000},
        {"empty file", file(""), -1},
        {"header cut short", file(header(4000).substr(0, 5)), -1},
        {"header only", file(header(4000)), 0},
        {"bad marker", file(header(4000, 0xFC) + cells(2000)), -1},
        {"text file", file("this is not a screen image\n"), -1},
        {"short: fewer cells than announced", file(header(4000) + cells(100)), 100},
        {"truncated inside a cell", file(header(4000) + cells(10) + "x"), 10},
        {"length odd", file(header(7) + cells(10)), 3},
        {"length zero", file(header(0) + cells(2000)), 0},
        {"long: more cells than the screen", file(header(65535) + cells(3000)), 2000},
        {"long: more data than announced", file(header(200) + cells(2000)), 100},
        {"random bytes", file(noise), static_cast<unsigned char>(noise[0]) == 253 ? noiseCells : -1},
        {"random bytes after the marker", file(noiseWithMarker), noiseCells},
        {"ten megabytes", file(header(4000) + cells(5'000'000)), 2000},
        {"a directory in place of the file", [](const std::string& p) { fs::create_directory(p); }, -1,
         platform::PATH_ERROR},
        {"missing", [](const std::string&) {}, -1, platform::FILE_NOT_FOUND},
        {"dangling link", [](const std::string& p) { fs::create_symlink("nowhere.bsv", p); }, -1,
         platform::FILE_NOT_FOUND},
        {"link loop", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); }, -1},
        {"named pipe without a writer", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, -1},
        {"endless zeros (/dev/zero)", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, -1},
        {"the null device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, -1},
    };

    platform::DiskFiles disk;
    int tried = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const ImageCase& c = cases[k];
        SCOPED_TRACE(c.name);
        // The index gives each case its own name, so a link, pipe or directory made by one case is
        // not in the way of the next.
        const std::string path = (dir_.path() / ("image" + std::to_string(k) + ".bsv")).string();
        c.make(path);

        // A new screen for each case keeps cells copied by one load from being counted in the
        // next.
        TextScreen screen;
        fillPattern(screen);
        bool failed = false;
        try {
            platform::loadScreenImage(disk, path, screen);
        } catch (const platform::Failure& f) {
            failed = true;
            // 0 accepts any Failure number; that there was a failure at all is checked below
            // through copied.
            if (c.failureNumber != 0) {
                EXPECT_EQ(f.number(), c.failureNumber) << f.what();
            }
        }
        ++tried;
        EXPECT_EQ(failed, c.copied < 0);

        const std::string content = c.copied > 0 ? cells(c.copied) : "";
        int wrong = 0;
        for (int i = 0; i < SCREEN_CELLS; ++i) {
            // Cells run along the rows: i = 85 is row 2, column 6.
            const int r = i / TextScreen::COLS + 1, col = i % TextScreen::COLS + 1;
            // Starts as the fill pattern, which stays the expected cell from c.copied on. With -1
            // no index is below it, so after a failed load the whole screen must be unchanged.
            Cell want{static_cast<std::uint8_t>('#'), static_cast<std::uint8_t>(r)};
            if (i < c.copied) {
                // The case name picks the source, so a case built from noise must keep "random" in
                // its name. noise serves both such cases, since the marker changes only byte 0 and
                // the cells start at byte 7.
                if (c.name.find("random") != std::string::npos)
                    want =
                        Cell{static_cast<std::uint8_t>(noise[7 + 2 * i]), static_cast<std::uint8_t>(noise[8 + 2 * i])};
                else
                    want =
                        Cell{static_cast<std::uint8_t>(content[2 * i]), static_cast<std::uint8_t>(content[2 * i + 1])};
            }
            // Counting gives one message for each case instead of up to 2000.
            if (!(screen.cell(r, col) == want)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "cells that differ from what the file may give";
        // Where fillPattern left them: a load may change cells but neither the cursor nor the
        // current colours.
        EXPECT_EQ(screen.cursorRow(), 12);
        EXPECT_EQ(screen.cursorCol(), 30);
        EXPECT_EQ(screen.foreground(), 14);
        EXPECT_EQ(screen.background(), 1);
    }
    RecordProperty("cases", tried);
    std::printf("bad screen images tried: %d\n", tried);
}

}  // namespace
}  // namespace paragon
