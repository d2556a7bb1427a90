// menu.cpp - the pop-up menu in the newest window: items centred by their
// full length, first letters in their own colour, the arrow marker left of
// the marked item; see menu.h.
#include <algorithm>
#include <span>

#include "kit.h"
#include "menu.h"
#include "platform/ascii_case.h"

namespace paragon::ui {

namespace {

namespace key = platform::key;

constexpr char MARKER[] = {static_cast<char>(205), static_cast<char>(16)};
constexpr std::string_view MARKER_TEXT{MARKER, 2};
constexpr std::string_view MARKER_BLANKS = "  ";

// The arrows move the marker; Left and Right act like Up and Down, since
// the items stand in one column. The keypad characters "-", "8", "4", "+",
// "2" and "6" are ordinary keys here: a menu whose items begin with digits
// (the filter menu) chooses by them rather than moving the marker.
// Nor do extended keys whose scan codes happen to equal those characters'
// codes (Alt+X, Alt+M): to the operator they have nothing to do with moving.
constexpr unsigned char MOVE_UP[] = {key::SCAN_UP, key::SCAN_LEFT};
constexpr unsigned char MOVE_DOWN[] = {key::SCAN_DOWN, key::SCAN_RIGHT};

int itemColumn(const WindowRecord& w, const std::string& item) {
    return w.leftColumn + w.width / 2 - static_cast<int>(item.size()) / 2;
}

bool isExtendedOneOf(const std::string& k, std::span<const unsigned char> scans) {
    return std::any_of(scans.begin(), scans.end(), [&](unsigned char s) { return key::isExtended(k, s); });
}

}  // namespace

int runMenu(platform::TextScreen& screen, platform::Keyboard& keyboard, const WindowStack& windows,
            MenuSettings& menu) {
    const int n = std::clamp(menu.menuItemCount, 1, static_cast<int>(menu.menuItems.size()) - 1);
    if (windows.windowCount <= 0) {
        menu.menuChoice = n;
        return menu.menuChoice;
    }
    const WindowRecord& w = windows.records[windows.windowCount];
    // Every menu of the program uses the arrow marker (style 3); other
    // styles are drawn the same way.

    for (int i = 1; i <= n; ++i) {
        const std::string& item = menu.menuItems[i];
        const int col = itemColumn(w, item);
        fastWrite(screen, w.topRow + i, col, item, w.textAttr);
        if (menu.menuLetterSelect && !item.empty())
            fastWrite(screen, w.topRow + i, col, item.substr(0, 1), menu.menuLetterAttr);
    }

    if (menu.menuChoice == 0) menu.menuChoice = menu.menuPreselect != 0 ? menu.menuPreselect : 1;
    // A mark left by a longer menu is brought into this one.
    if (menu.menuChoice > n) menu.menuChoice = 1;
    if (menu.menuChoice < 1) menu.menuChoice = n;

    for (;;) {
        const int row = w.topRow + menu.menuChoice;
        const int markerCol = itemColumn(w, menu.menuItems[menu.menuChoice]) - 2;
        fastWrite(screen, row, markerCol, MARKER_TEXT, menu.menuHighlightAttr);
        const std::string k = keyboard.readKey();
        fastWrite(screen, row, markerCol, MARKER_BLANKS, w.textAttr);

        bool ends = false;
        if (isExtendedOneOf(k, MOVE_UP)) {
            --menu.menuChoice;
        } else if (isExtendedOneOf(k, MOVE_DOWN)) {
            ++menu.menuChoice;
        } else if (k.size() == 1) {
            if (menu.menuLetterSelect) {
                for (int i = 1; i <= n; ++i) {
                    const std::string& item = menu.menuItems[i];
                    if (!item.empty() && platform::asciiUpper(item[0]) == platform::asciiUpper(k[0])) {
                        menu.menuChoice = i;  // the last match wins
                        ends = true;
                    }
                }
            }
            if (k[0] == key::ENTER) ends = true;
            if (k[0] == key::ESC) {
                menu.menuChoice = 0;  // wraps to the last item, "Quit"
                ends = true;
            }
        }
        if (menu.menuChoice > n) menu.menuChoice = 1;
        if (menu.menuChoice < 1) menu.menuChoice = n;
        if (ends) return menu.menuChoice;
    }
}

}  // namespace paragon::ui
