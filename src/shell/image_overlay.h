// image_overlay.h - a small field of the main screen that is shown only at
// times (the word SPLIT), over cells that otherwise belong to the picture.
//
// While it is shown the field holds its text; while it is hidden its cells
// are exactly what the screen image put there. The picture's cells are
// taken when the text is first written over them and given back when it
// goes, so a picture that has nothing there looks exactly as loaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace paragon::shell {

class ImageOverlay {
public:
    ImageOverlay(int row, int col, int width) : row_(row), col_(col), width_(width) {}

    // Writes the text (cut or padded to the width) straight into the cells
    // in the given attribute; the cursor and the current colour stay as they
    // are.
    void show(platform::TextScreen& screen, std::string_view text, std::uint8_t attr);
    // Puts the picture's cells back, if the text is there.
    void hide(platform::TextScreen& screen);
    bool shown() const { return under_.has_value(); }

private:
    int row_, col_, width_;
    std::optional<std::vector<platform::Cell>> under_;
};

}  // namespace paragon::shell
