// mkimage.cpp - builds the main screen's image file from its editable
// source: a text picture of 25 lines of 80 characters (UTF-8, drawn with the
// code page 437 glyphs: box drawing, arrows, bullets) and a colour map of the
// same size whose letters are defined at its top as "x = fg/bg".
//
//   mkimage PICTURE COLOURS OUTPUT
//
// The output is the 7-byte header and 4000 bytes of cells the program loads
// at start-up. Any character without a code page 437 glyph, a line of the
// wrong length or an undefined colour letter is an error, so a slip in the
// picture is caught by the build rather than shown to the operator.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/screen_image.h"

namespace {

using paragon::platform::Cell;
using paragon::platform::TextScreen;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "mkimage: " << what << "\n";
    std::exit(1);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// UTF-8 to code points; the picture is ours, so bad UTF-8 is an error.
std::u32string decode(const std::string& s, const std::string& where) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) fail("bad UTF-8 in " + where);
        char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: mkimage PICTURE COLOURS OUTPUT");
    std::map<char32_t, std::uint8_t> toCp437;
    for (int code = 255; code >= 0; --code)
        toCp437[paragon::platform::cp437ToUnicode(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
    toCp437[U' '] = ' ';

    auto picture = readLines(argv[1]);
    auto colourLines = readLines(argv[2]);

    std::map<char, std::uint8_t> attrOf;
    std::size_t row0 = 0;
    for (; row0 < colourLines.size(); ++row0) {
        const std::string& l = colourLines[row0];
        if (l == "---") {
            ++row0;
            break;
        }
        if (l.empty() || l[0] == '#') continue;
        int fg = -1, bg = -1;
        char letter = l[0];
        if (std::sscanf(l.c_str() + 1, " = %d/%d", &fg, &bg) != 2 || fg < 0 || fg > 15 || bg < 0 || bg > 15)
            fail("bad colour definition: " + l);
        attrOf[letter] = static_cast<std::uint8_t>(fg | (bg << 4));
    }
    if (picture.size() != TextScreen::ROWS || colourLines.size() - row0 != TextScreen::ROWS)
        fail("picture and colour map must have 25 rows each");

    TextScreen screen;
    for (int r = 0; r < TextScreen::ROWS; ++r) {
        std::u32string glyphs = decode(picture[r], "picture row " + std::to_string(r + 1));
        const std::string& colours = colourLines[row0 + r];
        if (glyphs.size() != TextScreen::COLS || colours.size() != TextScreen::COLS)
            fail("row " + std::to_string(r + 1) + " is not 80 columns wide");
        for (int c = 0; c < TextScreen::COLS; ++c) {
            auto g = toCp437.find(glyphs[c]);
            if (g == toCp437.end())
                fail("row " + std::to_string(r + 1) + ": a character without a code page 437 glyph");
            auto a = attrOf.find(colours[c]);
            if (a == attrOf.end()) fail("row " + std::to_string(r + 1) + ": undefined colour letter");
            screen.setCell(r + 1, c + 1, Cell{g->second, a->second});
        }
    }
    std::ofstream out(argv[3], std::ios::binary);
    std::string image = paragon::platform::makeScreenImage(screen);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!out) fail(std::string("cannot write ") + argv[3]);
    return 0;
}
