// image_overlay.cpp - a field shown at times over the picture; see
// image_overlay.h.
#include "image_overlay.h"

namespace paragon::shell {

void ImageOverlay::show(platform::TextScreen& screen, std::string_view text, std::uint8_t attr) {
    // Only the first show since a hide takes the cells. A repeated show would otherwise save its
    // own text as if it were the picture.
    if (!under_) {
        std::vector<platform::Cell> cells;
        for (int i = 0; i < width_; ++i) cells.push_back(screen.cell(row_, col_ + i));
        under_ = std::move(cells);
    }
    for (int i = 0; i < width_; ++i) {
        const char ch = i < static_cast<int>(text.size()) ? text[i] : ' ';
        screen.setCell(row_, col_ + i, platform::Cell{static_cast<std::uint8_t>(ch), attr});
    }
}

void ImageOverlay::hide(platform::TextScreen& screen) {
    // With nothing saved there is nothing to restore, so a hide before any show leaves the screen
    // alone.
    if (!under_) return;
    for (int i = 0; i < width_; ++i) screen.setCell(row_, col_ + i, (*under_)[i]);
    under_.reset();
}

}  // namespace paragon::shell
