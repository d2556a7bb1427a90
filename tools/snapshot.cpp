// snapshot.cpp - pictures of the program for its guide, rendered from the
// program's own screen grid: a program instance runs against the simulated
// radio with a fixed clock and a few scripted keys (the tests' program
// harness), and the grid it has drawn when the keys run out is written as an
// SVG image in the colours a direct-colour terminal shows it in, the default
// palette's.
//
//   snapshot main|mode-menu|memory-table IMAGE-FILE OUTPUT.svg
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cell_colours.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "sim/sim_port.h"
#include "support/program_harness.h"

namespace {

using namespace paragon;

// The colours the presenter sends a direct-colour terminal for an attribute.
std::string colourText(int rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}
// Black is sent as #010101, since 0 would name the terminal's own black; the
// picture shows it as black.
platform::CellLook lookOf(std::uint8_t attr) {
    platform::CellLook look = platform::cellLook(attr, platform::ColourMode::VGA_DIRECT);
    for (int* colour : {&look.fg, &look.bg})
        if (*colour == 0x010101) *colour = 0;
    return look;
}

std::string xmlChar(std::uint8_t code) {
    switch (code) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return platform::toUtf8(platform::cp437ToUnicode(code));
    }
}

// One cell is 9 x 18 pixels. The attribute's top bit is shown as a bright
// background, as the terminal presenter shows it; a text in its own
// background colour is not drawn.
std::string svgOf(const platform::TextScreen& screen) {
    const int W = 9, H = 18;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << 80 * W << "\" height=\"" << 25 * H
        << "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"15\">\n";
    for (int r = 1; r <= 25; ++r) {
        // Backgrounds as runs of one colour, so the file stays small.
        for (int c = 1; c <= 80;) {
            const int bg = lookOf(screen.cell(r, c).attr).bg;
            int end = c;
            while (end <= 80 && lookOf(screen.cell(r, end).attr).bg == bg) ++end;
            svg << "<rect x=\"" << (c - 1) * W << "\" y=\"" << (r - 1) * H << "\" width=\"" << (end - c) * W
                << "\" height=\"" << H << "\" fill=\"" << colourText(bg) << "\"/>";
            c = end;
        }
        svg << "\n";
        for (int c = 1; c <= 80; ++c) {
            auto cell = screen.cell(r, c);
            if (cell.ch == ' ' || cell.ch == 0 || cell.ch == 255 || lookOf(cell.attr).blank) continue;
            svg << "<text x=\"" << (c - 1) * W << "\" y=\"" << r * H - 4 << "\" fill=\""
                << colourText(lookOf(cell.attr).fg) << "\">" << xmlChar(cell.ch) << "</text>";
        }
        svg << "\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: snapshot main|mode-menu|memory-table IMAGE-FILE OUTPUT.svg\n";
        return 2;
    }
    const std::string which = argv[1];
    std::map<std::string, std::vector<std::string>> scripts = {
        {"main", {}},
        {"mode-menu", {platform::key::function(2)}},
        {"memory-table", {platform::key::function(7), "m", "s", "1"}},
    };
    if (!scripts.count(which)) {
        std::cerr << "snapshot: no picture called " << which << "\n";
        return 2;
    }
    sim::InProcessRadio radio;
    shell::Settings settings;
    settings.pause = std::chrono::milliseconds(0);
    settings.screenImagePath = argv[2];
    test::ProgramHarness program(radio.port, settings);
    program.clock.time = {14, 5, 0};
    program.keys.add(scripts[which]);
    program.run();
    std::ofstream(argv[3]) << svgOf(program.screen);
    return 0;
}
