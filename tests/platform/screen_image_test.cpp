// screen_image_test.cpp - the screen image file onto the screen: exactly the
// whole cells that the length field announces and the file holds, never
// more than the screen, and nothing at all from a file that is no image.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/screen_image.h"
#include "support/temp_dir.h"

namespace paragon::platform {
namespace {

namespace fs = std::filesystem;

constexpr int CELLS = TextScreen::ROWS * TextScreen::COLS;

// The cell the test images hold at index i (0 = row 1, column 1).
Cell imageCell(int i) {
    return Cell{static_cast<std::uint8_t>(i % 251 + 1), static_cast<std::uint8_t>(i / 251 + 0x10)};
}
// What the screen holds before loading.
const Cell BEFORE{'.', 0x1E};

// A header with the length field L, then the given number of data bytes.
std::string image(unsigned length, std::size_t dataBytes) {
    std::string out = {
        static_cast<char>(253),        0, static_cast<char>(0xB8), 0, 0, static_cast<char>(length & 0xFF),
        static_cast<char>(length >> 8)};
    for (std::size_t b = 0; b < dataBytes; ++b) {
        Cell c = imageCell(static_cast<int>(b / 2));
        out.push_back(static_cast<char>(b % 2 == 0 ? c.ch : c.attr));
    }
    return out;
}

TextScreen preparedScreen() {
    TextScreen s;
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        for (int c = 1; c <= TextScreen::COLS; ++c) s.setCell(r, c, BEFORE);
    return s;
}

// How many cells from the top left hold the image; every cell after them
// must still hold what was there before.
int cellsReplaced(const TextScreen& s) {
    int n = 0;
    while (n < CELLS && s.cell(n / 80 + 1, n % 80 + 1) == imageCell(n)) ++n;
    for (int i = n; i < CELLS; ++i) {
        if (!(s.cell(i / 80 + 1, i % 80 + 1) == BEFORE)) {
            ADD_FAILURE() << "cell " << i << " changed after " << n << " image cells";
            break;
        }
    }
    return n;
}

TEST(ScreenImage, CopiesTheCellsThatAreAnnouncedAndPresent) {
    struct Case {
        const char* what;
        unsigned length;
        std::size_t dataBytes;
        int cells;
    };
    const std::vector<Case> cases = {
        {"a whole screen", 4000, 4000, 2000},
        {"L smaller than 4000: only its cells", 160, 4000, 80},
        {"odd L: whole cells only", 5, 4000, 2},
        {"L larger than the data", 4000, 101, 50},
        {"oversized L on a whole screen", 65535, 4000, 2000},
        {"more data than a screen", 65535, 9000, 2000},
        {"L of zero", 0, 4000, 0},
        {"a header alone", 4000, 0, 0},
    };
    for (const Case& c : cases) {
        TextScreen s = preparedScreen();
        applyScreenImage(image(c.length, c.dataBytes), s);
        EXPECT_EQ(cellsReplaced(s), c.cells) << c.what;
    }
}

TEST(ScreenImage, AFileThatIsNoImageChangesNothing) {
    std::string badMarker = image(4000, 4000);
    badMarker[0] = static_cast<char>(0xFE);
    std::vector<std::string> bad = {badMarker, "", std::string(1, static_cast<char>(253))};
    for (std::size_t n = 2; n < 7; ++n) bad.push_back(image(4000, 0).substr(0, n));
    for (const std::string& b : bad) {
        TextScreen s = preparedScreen();
        EXPECT_THROW(applyScreenImage(b, s), Failure) << b.size() << " bytes";
        EXPECT_EQ(cellsReplaced(s), 0);
    }
}

TEST(ScreenImage, IsMadeWithTheHeaderAndEveryCell) {
    TextScreen s;
    for (int i = 0; i < CELLS; ++i) s.setCell(i / 80 + 1, i % 80 + 1, imageCell(i));
    const std::string made = makeScreenImage(s);
    EXPECT_EQ(made, image(4000, 4000));
    EXPECT_EQ(made.substr(0, 7), std::string("\xfd\x00\xb8\x00\x00\xa0\x0f", 7));
}

class ScreenImageFile : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content) {
        std::string p = dir + "/" + name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    int loadFails(const std::string& path) {
        TextScreen s = preparedScreen();
        try {
            loadScreenImage(files, path, s);
        } catch (const Failure& f) {
            EXPECT_EQ(cellsReplaced(s), 0) << path;
            return f.number();
        }
        return 0;
    }
    DiskFiles files;
    test::TempDir temp{"image"};
    std::string dir = temp.str();
};

TEST_F(ScreenImageFile, LoadsAFile) {
    TextScreen s = preparedScreen();
    loadScreenImage(files, write("paragon.bsv", image(160, 4000)), s);
    EXPECT_EQ(cellsReplaced(s), 80);
}

TEST_F(ScreenImageFile, FailsForWhatIsNoImageFile) {
    fs::create_directory(dir + "/paragon.bsv");
    EXPECT_EQ(loadFails(dir + "/missing.bsv"), FILE_NOT_FOUND);
    EXPECT_EQ(loadFails(dir + "/paragon.bsv"), PATH_ERROR);
    EXPECT_NE(loadFails(write("short.bsv", image(4000, 0).substr(0, 4))), 0);
    EXPECT_NE(loadFails(write("text.bsv", "not a picture at all")), 0);
}

// A file that never ends (a device, a pipe): read only as far as needed.
class EndlessFiles : public FileSystem {
public:
    class Endless : public InputFile {
    public:
        explicit Endless(long& taken) : taken_(taken) {}
        int get() override { return taken_++ == 0 ? 253 : 0x20; }

    private:
        long& taken_;
    };
    std::unique_ptr<InputFile> openForReading(const std::string&) override { return std::make_unique<Endless>(taken); }
    std::unique_ptr<OutputFile> openForReplacing(const std::string&) override { return nullptr; }
    std::string pathInDirectory(const std::string&, const std::string& name) override { return name; }
    long taken = 0;
};

TEST(ScreenImage, ReadsAnEndlessFileOnlyAsFarAsAScreen) {
    EndlessFiles endless;
    TextScreen s = preparedScreen();
    loadScreenImage(endless, "/dev/endless", s);
    EXPECT_EQ(endless.taken, 7 + 4000);
    EXPECT_EQ(s.cell(25, 80), (Cell{0x20, 0x20}));
}

}  // namespace
}  // namespace paragon::platform
