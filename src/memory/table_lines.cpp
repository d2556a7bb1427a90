// table_lines.cpp - see table_lines.h.
#include "table_lines.h"

namespace paragon::memory {

namespace {

constexpr int COLS = 80;
constexpr int ZONE_WIDTH = 14;
constexpr int LAST_ZONE = 57;  // a zone asked for from here on is the next line's start
constexpr const char* FREQUENCY_INDENT = "      ";

// Teletype output from column 1, kept as rows: a character past column 80
// starts a new row first, as the screen wraps only when there is one more.
class Rows {
public:
    void print(const std::string& text) {
        for (char c : text) {
            if (col_ > COLS) breakRow();
            rows_.back() += c;
            ++col_;
        }
    }
    void nextZone() {
        if (col_ >= LAST_ZONE) {
            breakRow();
            return;
        }
        print(std::string(static_cast<std::size_t>(ZONE_WIDTH - (col_ - 1) % ZONE_WIDTH), ' '));
    }
    std::vector<std::string> done() { return std::move(rows_); }

private:
    void breakRow() {
        rows_.emplace_back();
        col_ = 1;
    }
    std::vector<std::string> rows_{std::string()};
    int col_ = 1;
};

}  // namespace

std::string numberForm(int n) { return " " + std::to_string(n) + " "; }

std::vector<std::string> pageHeadingRows() {
    std::vector<std::string> rows(FIRST_LINE_ROW - 1);
    for (const Heading& h : PAGE_HEADINGS) {
        std::string& row = rows[static_cast<std::size_t>(h.row - 1)];
        const auto at = static_cast<std::size_t>(h.col - 1);
        const std::string text = h.text;
        if (row.size() < at + text.size()) row.resize(at + text.size(), ' ');
        row.replace(at, text.size(), text);
    }
    return rows;
}

std::vector<std::string> channelLineRows(const MemoryTable& table, int n) {
    Rows rows;
    rows.print(numberForm(n));
    if (!table.isEmpty(n)) {
        const MemoryChannel& ch = table.channel(n);
        rows.print(FREQUENCY_INDENT);
        rows.print(ch.mhzText + "." + ch.fractionText);
        rows.nextZone();
        rows.print(ch.alphaTag);
        rows.nextZone();
        rows.print(ch.modeText);
        rows.nextZone();
        rows.print(ch.filterText);
    }
    return rows.done();
}

}  // namespace paragon::memory
